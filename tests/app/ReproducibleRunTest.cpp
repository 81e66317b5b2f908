#include "ProgramRun.h"
#include "TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Two headless runs with the same seed and script are the same run: every `state`
// line matches, frame for frame, also across the frames where the stand-ins' delayed
// answers (the analytics check, the remote-configuration fetch) arrive.
TEST(ReproducibleRun, SameSeedAndScriptPrintTheSameStateLinesFrameForFrame) {
    testing_support::TempDir dir;
    std::ofstream script(dir / "script.txt");
    // Through the splash (5 s) to the menu, one game with a few volleys.
    for (int i = 0; i < 330; ++i)
        script << "state\nframes 1\n";
    script << "click PlayButton\nclick TutorialCloseButton\n";
    for (int v = 0; v < 3; ++v) {
        script << "aim " << (v * 20 - 20) << "\n";
        for (int i = 0; i < 150; ++i)
            script << "state\nframes 1\n";
    }
    script.close();

    auto run = [&](const std::string& name) {
        std::filesystem::create_directories(dir / name);
        return testing_support::RunZentrix({"--headless", "--seed", "7", "--data-dir", (dir / name).string(),
                                            "--set", "standins.remoteConfig.fetchSeconds=2.5", "--set",
                                            "standins.analytics.checkSeconds=0.5", "--script",
                                            (dir / "script.txt").string()});
    };
    auto first = run("a");
    auto second = run("b");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;

    std::istringstream a(first.out), b(second.out);
    std::string la, lb;
    int lines = 0;
    long arrival = -1;
    while (std::getline(a, la)) {
        ASSERT_TRUE(std::getline(b, lb)) << "the second run printed fewer lines";
        ASSERT_EQ(la, lb) << "line " << lines;
        auto state = nlohmann::json::parse(la);
        if (arrival < 0 && state["remoteConfig"]["activeValues"].get<int>() > 0)
            arrival = state["frame"].get<long>();
        ++lines;
    }
    EXPECT_FALSE(std::getline(b, lb)) << "the second run printed more lines";
    EXPECT_EQ(lines, 330 + 3 * 150);
    // The game scene activates after the 5 s splash (frame 300 or so); then two frames'
    // wait, the check (0.5 s = 30 frames) and the fetch (2.5 s = 150 frames) on the
    // engine's clock: the values arrive during play, at a frame the script can know.
    EXPECT_GE(arrival, 300 + 2 + 30 + 150);
    EXPECT_LE(arrival, 300 + 2 + 30 + 150 + 10);
}

} // namespace
