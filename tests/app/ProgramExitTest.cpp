// The program as a script or a user meets it: what it refuses, with which message
// and exit status, and how it ends on a signal.
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::RunZentrix;
using testing_support::TempDir;
using testing_support::ZentrixProcess;
using namespace std::chrono_literals;

TEST(ProgramExit, NonsenseIsRefusedWithAMessageAndExitTwo) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    std::ofstream(dir / "deep.json") << "{\"standins\": " + std::string(90000, '[') +
                                            std::string(90000, ']') + "}";
    struct Case {
        std::vector<std::string> args;
        std::string script; // standard input for --script -
        std::string message;
    };
    const Case cases[] = {
        {{"--frames", "4295067296"}, "", "--frames expects a whole number from 0 to 10000000"},
        {{"--frames", "2147483648"}, "", "--frames expects a whole number from 0 to 10000000"},
        {{"--autoplay", "1", "--frames", "2000"}, "", "--frames and --autoplay cannot be combined"},
        {{"--script", dir.path().string()}, "", "cannot be read: is a directory"},
        {{"--script", "-"}, "frames 1\nseconds 1e30\n", "<stdin>:2: 'seconds' expects a number from 0 to"},
        {{"--script", "-"}, "state\nframes 99999999999999\n", "<stdin>:2: 'frames' expects a whole number"},
        {{"--script", "-"}, "frames 1\nscreenshot /dev/full\n", "<stdin>:2: 'screenshot': could not write"},
        {{"--frames", "1", "--screenshot", "/dev/full"}, "", "the screenshot '/dev/full' cannot be written"},
        {{"--set", "physics.fixedStep=0", "--frames", "1"}, "", "from 0.001 to 0.1, found 0"},
        {{"--set", "screen.width=-100", "--frames", "1"}, "", "'screen.width': expected an integer from 64"},
        {{"--set", "screen.safeArea.width=100", "--set", "screen.safeArea.height=1921", "--frames", "1"},
         "",
         "does not fit in the 1080x1920 screen"},
        {{"--set", "standins.ads.fillRate=2", "--frames", "1"}, "", "expected a number from 0 to 1, found 2"},
        {{"--settings", "/dev/zero", "--frames", "1"}, "", "/dev/zero: cannot be read: is larger than"},
        {{"--settings", (dir / "deep.json").string(), "--frames", "1"}, "", "nested deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--headless", "--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunZentrix(args, c.script, 60s);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.script << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Checked before anything ran: no state line from the script's first line.
        EXPECT_EQ(r.out.find("\"frame\""), std::string::npos) << r.out;
    }
    auto r = RunZentrix({"--headless", "--data-dir", "", "--frames", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--data-dir expects a directory, got an empty name"), std::string::npos) << r.err;
}

// Ctrl-C, a kill and a closed terminal all save and end the run in bounded time.
TEST(ProgramExit, QuitSignalsEndALongRunPromptlyAndSave) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        ZentrixProcess run({"--headless", "--data-dir", dir.path().string(), "--script", "-"},
                           "frames 60\nstate\nframes 10000000\n");
        ASSERT_TRUE(run.ReadLine(60s)) << "the run did not start";
        run.Signal(signal);
        auto r = run.Wait(20s);
        EXPECT_FALSE(r.timedOut) << strsignal(signal);
        EXPECT_EQ(r.status, 0) << strsignal(signal) << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite3")) << strsignal(signal);
    }
}

// Two programs on one data directory each kept their own copy and the last writer won.
TEST(ProgramExit, ASecondInstanceOnTheSameDataDirectorySaysSoAndExitsTwo) {
    TempDir dir;
    ZentrixProcess first({"--headless", "--data-dir", dir.path().string(), "--script", "-"},
                         "state\nframes 10000000\n");
    ASSERT_TRUE(first.ReadLine(60s)) << "the first instance did not start";
    auto second = RunZentrix({"--headless", "--data-dir", dir.path().string(), "--frames", "1"});
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("is in use by another zentrix (process " + std::to_string(first.pid()) + ")"),
              std::string::npos)
        << second.err;
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(20s).status, 0);
    // Once the first has gone the directory is free again.
    EXPECT_EQ(RunZentrix({"--headless", "--data-dir", dir.path().string(), "--frames", "1"}).status, 0);
}

} // namespace
