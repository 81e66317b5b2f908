// Where the shipped program's log lines go: information to the state log
// ($XDG_STATE_HOME/zentrix/zentrix.log, rotated and bounded), warnings and errors to
// the terminal too, every line to the terminal with --verbose; and the ads counter's
// checks that run every frame are written when what they say changes.
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using testing_support::ProgramOptions;
using testing_support::ReadText;
using testing_support::TempDir;

constexpr std::uintmax_t MAX_LOG_BYTES = 1u << 20;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

unsigned Mode(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Fifty seconds of play: the counter's reset check and the rewarded check run every frame.
const char* IN_GAME =
    "seconds 7\nclick PlayButton\nframes 30\nclick TutorialCloseButton\nseconds 50\nstate\n";

TEST(LogDestinationsProgram, InformationGoesToTheStateLogAndToTheTerminalOnlyWithVerbose) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "default");
        TempDir dir;
        std::vector<std::string> args{"--headless", "--data-dir", (dir / "data").string(), "--script", "-"};
        if (verbose) args.push_back("--verbose");
        auto r = testing_support::RunZentrix(args, IN_GAME, 120s);
        ASSERT_EQ(r.status, 0) << r.err;
        // What the user asked for (the state line) is on standard output either way.
        EXPECT_EQ(testing_support::StateLines(r.out).size(), 1u);
        EXPECT_GT(Count(r.log, "\tinfo\t###ADSCOUNTER "), 0u) << r.log;
        EXPECT_EQ(Count(r.err, "[info] ") > 0, verbose) << r.err;
        EXPECT_EQ(Count(r.err, "[info] ###ADSCOUNTER ") > 0, verbose);
        // Written once: neither what they say nor the date changed during the run.
        EXPECT_EQ(Count(r.log, "###ADSCOUNTER Rewarded is True"), 1u);
        EXPECT_EQ(Count(r.log, " != "), 1u);
        EXPECT_LT(r.log.size(), 64u * 1024) << "a minute of play logs a few lines, not a line a frame";
    }
}

TEST(LogDestinationsProgram, TheStateLogIsRotatedPastItsBoundAndKeepsOneOlderFile) {
    struct Case {
        std::uintmax_t before;
        bool rotated;
    };
    for (const Case& c : {Case{MAX_LOG_BYTES / 2, false}, Case{MAX_LOG_BYTES, true}}) {
        SCOPED_TRACE(c.before);
        TempDir dir;
        const auto logDir = dir / "state" / "zentrix";
        std::filesystem::create_directories(logDir);
        const std::string old(c.before, 'x');
        std::ofstream(logDir / "zentrix.log") << old;
        std::ofstream(logDir / "zentrix.log.1") << "the rotation before";
        ProgramOptions options;
        options.env = {"XDG_STATE_HOME=" + (dir / "state").string()};
        auto r = testing_support::RunZentrix(
            {"--headless", "--frames", "400", "--data-dir", (dir / "data").string()}, "", 60s, options);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string now = ReadText(logDir / "zentrix.log"), older = ReadText(logDir / "zentrix.log.1");
        if (c.rotated) {
            EXPECT_EQ(older, old) << "the full file becomes the older one, whole";
            EXPECT_EQ(now.find(std::string(64, 'x')), std::string::npos) << "the new file starts empty";
            EXPECT_NE(now.find("\tinfo\t"), std::string::npos);
        } else {
            EXPECT_EQ(older, "the rotation before");
            EXPECT_EQ(now.substr(0, old.size()), old);
            EXPECT_NE(now.find("\tinfo\t", old.size()), std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(logDir / "zentrix.log.2"));
        EXPECT_LE(std::filesystem::file_size(logDir / "zentrix.log"), MAX_LOG_BYTES + 64 * 1024);
        EXPECT_EQ(Mode(logDir / "zentrix.log"), 0600u);
    }
}

// Without XDG_STATE_HOME (or with a relative one, which the XDG rules ignore) the
// log goes to ~/.local/state/zentrix; the folders made for it are the user's alone.
TEST(LogDestinationsProgram, WithoutXdgStateHomeTheLogIsUnderHome) {
    for (const char* state : {"XDG_STATE_HOME=", "XDG_STATE_HOME=relative/state"}) {
        SCOPED_TRACE(state);
        TempDir home;
        ProgramOptions options;
        options.env = {state, "HOME=" + home.path().string()};
        auto r = testing_support::RunZentrix(
            {"--headless", "--frames", "400", "--data-dir", (home / "data").string()}, "", 60s, options);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto log = home / ".local" / "state" / "zentrix" / "zentrix.log";
        EXPECT_NE(ReadText(log).find("\tinfo\t"), std::string::npos);
        EXPECT_EQ(Mode(log), 0600u);
        EXPECT_EQ(Mode(home / ".local" / "state"), 0700u);
        EXPECT_EQ(Mode(home / ".local" / "state" / "zentrix"), 0700u);
    }
}

} // namespace
