// What the shipped program keeps on the disk is the user's alone: the data directory
// 0700 and every file in it 0600 (the store and its journal, the advertising id, crash
// reports), the log files 0600, whatever the umask; and the advertising id never shows
// whole in a log line or on the terminal.
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using testing_support::ReadText;
using testing_support::TempDir;
namespace fs = std::filesystem;

unsigned FileMode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Each file directly in `dir` that is not 0600.
std::vector<std::string> NotPrivate(const fs::path& dir) {
    std::vector<std::string> bad;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && FileMode(entry.path()) != 0600)
            bad.push_back(entry.path().filename().string() + " " + std::to_string(FileMode(entry.path())));
    return bad;
}

class PrivateFilesProgram : public ::testing::Test {
  protected:
    // The usual umask, under which files are made readable by all unless a program says otherwise.
    void SetUp() override { _umask = ::umask(022); }
    void TearDown() override { ::umask(_umask); }
    mode_t _umask = 0;
};

// Looked at while the game runs, when the store's journal (-wal, -shm) exists, and
// after a crash: the report waiting for the next start and the report it is filed as.
TEST_F(PrivateFilesProgram, EveryFileARunKeepsIsTheUsersAlone) {
    TempDir dir;
    const fs::path data = dir / "data", log = dir / "copy.log", state = dir / "state";
    testing_support::ProgramOptions options;
    options.env = {"XDG_STATE_HOME=" + state.string()};
    {
        // Past the splash the crash reports are collected and the store has written a journal.
        testing_support::ZentrixProcess running(
            {"--headless", "--data-dir", data.string(), "--log", log.string(), "--script", "-"},
            "seconds 12\nstate\nframes 10000000\n", options);
        ASSERT_TRUE(running.ReadLine(120s));
        for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm", "advertising-id"})
            EXPECT_TRUE(fs::exists(data / name)) << name;
        EXPECT_EQ(FileMode(data), 0700u);
        EXPECT_EQ(NotPrivate(data), std::vector<std::string>{});
        EXPECT_EQ(FileMode(log), 0600u);
        EXPECT_EQ(FileMode(state / "zentrix"), 0700u);
        EXPECT_EQ(FileMode(state / "zentrix" / "zentrix.log"), 0600u);
        running.Signal(SIGSEGV);
        auto r = running.Wait(60s);
        ASSERT_EQ(r.signal, SIGSEGV);
    }
    EXPECT_EQ(NotPrivate(data), std::vector<std::string>{});
    auto next = testing_support::RunZentrix({"--headless", "--frames", "30", "--data-dir", data.string()}, "",
                                            60s, options);
    ASSERT_EQ(next.status, 0) << next.err;
    ASSERT_TRUE(fs::exists(data / "crash-1.txt"));
    EXPECT_EQ(NotPrivate(data), std::vector<std::string>{});
}

// An older version left the folder and its files readable by all: the next start
// takes that away. A folder given with --data-dir that holds other things keeps its
// mode (it is not only ours), while our files in it are still made private.
TEST_F(PrivateFilesProgram, WhatAnOlderVersionLeftReadableIsMadePrivate) {
    TempDir dir;
    const fs::path data = dir / "data", shared = dir / "shared";
    ASSERT_EQ(
        testing_support::RunZentrix({"--headless", "--frames", "10", "--data-dir", data.string()}).status, 0);
    fs::create_directories(shared);
    std::ofstream(shared / "notes.txt") << "someone else's";
    ::chmod(data.c_str(), 0755);
    ::chmod(shared.c_str(), 0755);
    for (const auto& entry : fs::directory_iterator(data))
        ::chmod(entry.path().c_str(), 0644);
    ::chmod((shared / "notes.txt").c_str(), 0644);

    for (const fs::path& where : {data, shared}) {
        auto r = testing_support::RunZentrix({"--headless", "--frames", "10", "--data-dir", where.string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(FileMode(data), 0700u);
    EXPECT_EQ(NotPrivate(data), std::vector<std::string>{});
    EXPECT_EQ(FileMode(shared), 0755u);
    EXPECT_EQ(FileMode(shared / "notes.txt"), 0644u);
    for (const char* name : {"prefs.sqlite3", "advertising-id"})
        EXPECT_EQ(FileMode(shared / name), 0600u) << name;
}

// The progress reports' "RequestString = " line stays, with the advertising id shown
// as 32 stars and its last 4 characters: in the state log, the --log file and, with
// --verbose, on the terminal. The whole id is in none of them.
TEST_F(PrivateFilesProgram, TheAdvertisingIdShowsOnlyItsLastFourCharacters) {
    TempDir dir;
    const fs::path data = dir / "data", log = dir / "copy.log";
    auto r = testing_support::RunZentrix(
        {"--headless", "--seed", "7", "--data-dir", data.string(), "--log", log.string(), "--verbose",
         "--script", "-"},
        ReadText(std::string(ZENTRIX_SOURCE_DIR) + "/tests/golden/play.script"), 120s);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string id = ReadText(data / "advertising-id");
    id = id.substr(0, id.find('\n'));
    ASSERT_EQ(id.size(), 36u);
    const std::string masked = "&gaid=" + std::string(32, '*') + id.substr(32) + "&";
    for (const auto& [where, text] :
         {std::pair{"terminal", r.err}, std::pair{"state log", r.log}, std::pair{"--log", ReadText(log)}}) {
        SCOPED_TRACE(where);
        EXPECT_NE(text.find("RequestString = "), std::string::npos);
        EXPECT_NE(text.find(masked), std::string::npos);
        EXPECT_EQ(text.find(id), std::string::npos) << "the whole advertising id is shown";
        EXPECT_EQ(text.find(id.substr(0, 8)), std::string::npos) << "its start is shown";
    }
}

} // namespace
