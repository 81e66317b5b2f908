#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

// game.startBalls and game.shootInterval: the balls a new game starts with and the
// seconds between two balls of a volley (benchmarks and soak runs put many balls in
// flight with them). The program itself, headless, through its command line and script.
namespace {

using testing_support::RunZentrix;
using testing_support::StateLines;
using testing_support::TempDir;

// Through the splash to the menu; Play (a first game opens the tutorial, closed); a
// volley aimed up and its flight, a state line each frame. A run that resumes a saved
// game is in play at once: no menu to go through.
std::string VolleyScript(const TempDir& dir, bool fromMenu) {
    const std::string name = fromMenu ? "menu.txt" : "resume.txt";
    std::ofstream script(dir / name);
    script << "frames 330\n";
    if (fromMenu) script << "click PlayButton\nclick TutorialCloseButton\n";
    script << "frames 5\nstate\naim 20\n";
    for (int i = 0; i < 900; ++i)
        script << "frames 1\nstate\n";
    return (dir / name).string();
}

struct Volley {
    int ammosAtStart = -1; // before the volley
    int peakInFlight = 0;
    int inFlightAfter20 = -1; // 20 frames after the first ball left
    int ammosAfter = -1;      // the next turn's, once the balls are back and the rows moved
};

Volley Play(const TempDir& dir, const std::string& dataDir, const std::vector<std::string>& sets,
            bool fromMenu = true) {
    std::vector<std::string> args{
        "--headless", "--seed", "3", "--data-dir", dataDir, "--script", VolleyScript(dir, fromMenu)};
    for (const auto& s : sets) {
        args.push_back("--set");
        args.push_back(s);
    }
    auto run = RunZentrix(args);
    EXPECT_EQ(run.status, 0) << run.err;
    Volley v;
    int firstBall = -1;
    const auto states = StateLines(run.out);
    for (size_t i = 0; i < states.size(); ++i) {
        const auto& s = states[i];
        if (i == 0) {
            EXPECT_EQ(s["gameState"], "game");
            v.ammosAtStart = s["ammos"].get<int>();
            continue;
        }
        const int flying = s["ballsInFlight"].get<int>();
        v.peakInFlight = std::max(v.peakInFlight, flying);
        if (firstBall < 0 && flying > 0) firstBall = static_cast<int>(i);
        if (firstBall >= 0 && static_cast<int>(i) == firstBall + 20) v.inFlightAfter20 = flying;
        if (firstBall >= 0 && v.ammosAfter < 0 && flying == 0 && !s["isShooting"].get<bool>() &&
            !s["rowsMoving"].get<bool>())
            v.ammosAfter = s["ammos"].get<int>();
    }
    return v;
}

TEST(StartBallsProgram, ANewGameFiresTheGivenBallsAtTheGivenPaceAndKeepsThem) {
    TempDir dir;
    struct Case {
        std::vector<std::string> sets;
        int balls;
        int after20Min, after20Max; // balls up 20 frames after the first
    };
    const std::vector<Case> cases{
        {{}, 1, 0, 1},                      // the game's own start
        {{"game.startBalls=40"}, 40, 3, 5}, // 0.1 s apart: one each 6 frames
        // Shorter than a frame (1/60 s): the balls due within a frame leave in it.
        {{"game.startBalls=40", "game.shootInterval=0.01"}, 40, 33, 37},
        {{"game.startBalls=40", "game.shootInterval=0.004"}, 40, 40, 40},
        {{"game.shootInterval=0.05"}, 1, 0, 1}, // the pace alone adds no ball
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.sets.empty() ? "defaults" : c.sets.back());
        Volley v = Play(dir, (dir / ("data" + std::to_string(i))).string(), c.sets);
        EXPECT_EQ(v.ammosAtStart, c.balls);
        EXPECT_LE(v.peakInFlight, c.balls);
        EXPECT_GE(v.peakInFlight, v.inFlightAfter20);
        EXPECT_GE(v.inFlightAfter20, c.after20Min);
        EXPECT_LE(v.inFlightAfter20, c.after20Max);
        // The balls are the player's: the next turn has them (and any picked up), not 1.
        EXPECT_GE(v.ammosAfter, c.balls);
        EXPECT_LE(v.ammosAfter, c.balls + 3);
    }
}

// A saved game resumes as it was saved: the setting starts new games only.
TEST(StartBallsProgram, ASavedGameKeepsItsOwnBalls) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    Volley first = Play(dir, data, {"game.startBalls=7"});
    ASSERT_GE(first.ammosAfter, 7);
    Volley resumed = Play(dir, data, {"game.startBalls=40"}, false);
    EXPECT_EQ(resumed.ammosAtStart, first.ammosAfter);
}

TEST(StartBallsProgram, OutOfRangeValuesAreRefused) {
    TempDir dir;
    testing_support::ExpectSettingsRefused(
        dir.path(), {"game.startBalls=0", "game.startBalls=10001", "game.startBalls=2.5",
                     "game.shootInterval=-0.1", "game.shootInterval=11", "game.shootInterval=\"fast\""});
}

} // namespace
