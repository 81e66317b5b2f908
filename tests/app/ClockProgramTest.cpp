// The UTC clock of a headless run through the program itself: --clock-start, the
// script's `clock`, and what the run stores from it.
#include "ProgramRun.h"
#include "TempDir.h"

#include "core/DateTime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/UtcClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

// Three rows of sturdy bricks; the lowest one reaches the bottom line with the next
// move. The tutorial was seen before.
constexpr const char* SAVE_NEAR_THE_END =
    R"({"score":12,"balls":1,"coins":5,"pointerPosX":0.0,"data":[)"
    R"({"blocks":[{"hp":99,"isDouble":false,"posx":-1.5285714,"type":0},{"hp":99,"isDouble":false,"posx":1.5285716,"type":0}],"posy":-2.6},)"
    R"({"blocks":[{"hp":99,"isDouble":false,"posx":-0.7642857,"type":0},{"hp":99,"isDouble":false,"posx":0.7642858,"type":0}],"posy":-1.84},)"
    R"({"blocks":[{"hp":99,"isDouble":false,"posx":0.0,"type":0}],"posy":-1.07}]})";

// 70 s in, the game ends: the game-over interstitial is asked for and shows.
constexpr const char* GAME_OVER_SCRIPT = "seconds 64\naim 30\nseconds 6\nstate\nclick GameOverButton\n"
                                         "seconds 4\nstate\n";

struct ClockRun {
    testing_support::ProgramResult result;
    std::string lastCapsWipe;    // UTC, ISO-8601
    std::string reviewAllowedAt; // the review prompt's log line
};

ClockRun RunFrom(const std::vector<std::string>& clock) {
    testing_support::TempDir dir;
    {
        engine::PrefsStore store;
        EXPECT_TRUE(store.Open(dir.path()).ok);
        store.SetString("save", SAVE_NEAR_THE_END);
        store.SetInt("zentrix_TUTORIALSHOWN", 1);
        EXPECT_TRUE(store.Save());
    }
    std::ofstream(dir / "script.txt") << GAME_OVER_SCRIPT;
    std::vector<std::string> args{"--headless",
                                  "--seed",
                                  "3",
                                  "--data-dir",
                                  dir.path().string(),
                                  "--script",
                                  (dir / "script.txt").string()};
    args.insert(args.end(), clock.begin(), clock.end());
    ClockRun run;
    run.result = testing_support::RunZentrix(args);
    EXPECT_EQ(run.result.status, 0) << run.result.err.substr(
        run.result.err.size() > 3000 ? run.result.err.size() - 3000 : 0);
    engine::PrefsStore store;
    EXPECT_TRUE(store.Open(dir.path()).ok);
    if (auto wipe = DateTime::FromTickText(store.GetString("__adnmc_time_dt", "")))
        run.lastCapsWipe = engine::UtcClock::Format(
            std::chrono::time_point_cast<engine::UtcClock::TimePoint::duration>(wipe->ToSystemClock()));
    const std::string& log = run.result.log;
    if (auto at = log.find("Next show allowed at: "); at != std::string::npos)
        run.reviewAllowedAt = log.substr(at, log.find('\n', at) - at);
    return run;
}

TEST(ClockProgramTest, TheSameSeedScriptAndClockStartGiveTheSameRunDatesIncluded) {
    const ClockRun first = RunFrom({"--clock-start", "2026-06-10T23:59:30Z"});
    const ClockRun again = RunFrom({"--clock-start", "2026-06-11T01:59:30+02:00"}); // the same instant
    const ClockRun later = RunFrom({"--clock-start", "2027-01-01T08:00:00Z"});

    EXPECT_NE(first.result.log.find("Clock: simulated UTC from 2026-06-10T23:59:30Z (--clock-start)"),
              std::string::npos);
    const auto states = testing_support::StateLines(first.result.out);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["gameState"], "gameover");
    EXPECT_EQ(states[1]["ads"]["showing"], "interstitial") << "the interval rules passed";

    // The review prompt waits 90 s from the start (about 5 s in).
    EXPECT_EQ(first.reviewAllowedAt, "Next show allowed at: 2026-06-11 00:01:05 UTC");
    // Midnight came 30 s in: the game over's interstitial request started the caps' new day.
    EXPECT_EQ(first.lastCapsWipe.substr(0, 16), "2026-06-11T00:00") << first.lastCapsWipe;
    EXPECT_EQ(CountOf(first.result.log, "###ADSCOUNTER Wipe"), 1);

    EXPECT_EQ(first.result.out, again.result.out);
    EXPECT_EQ(first.reviewAllowedAt, again.reviewAllowedAt);
    EXPECT_EQ(first.lastCapsWipe, again.lastCapsWipe);

    EXPECT_EQ(later.reviewAllowedAt, "Next show allowed at: 2027-01-01 08:01:35 UTC");
    EXPECT_EQ(later.lastCapsWipe.substr(0, 10), "2027-01-01");
    EXPECT_EQ(CountOf(later.result.log, "###ADSCOUNTER Wipe"), 0) << "no midnight in this run";
    EXPECT_EQ(later.result.out, first.result.out) << "the game does not depend on the date";
}

TEST(ClockProgramTest, WithoutAStartTheClockStartsAtTheSystemTimeAndSaysSo) {
    const auto before = std::chrono::system_clock::now();
    const ClockRun run = RunFrom({});
    const auto after = std::chrono::system_clock::now();
    const std::string& log = run.result.log;
    const std::string head = "Clock: simulated UTC from ";
    const auto at = log.find(head);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(" (the system time at start)"), std::string::npos) << line;
    const auto start =
        engine::UtcClock::Parse(line.substr(head.size(), line.find(' ', head.size()) - head.size()));
    ASSERT_TRUE(start) << line;
    EXPECT_GE(*start, std::chrono::floor<std::chrono::milliseconds>(before));
    EXPECT_LE(*start, after);
    // From there the clock runs on the run's own time, not the wall's: the review prompt
    // reads it at the game over, 70 s into the script (well under a second of wall time).
    const auto over = log.find("Dialog not ready. Time: False (now: ");
    ASSERT_NE(over, std::string::npos) << log;
    const std::string now = log.substr(over + 36, 19); // "YYYY-MM-DD HH:MM:SS"
    const auto read = engine::UtcClock::Parse(now.substr(0, 10) + "T" + now.substr(11) + "Z");
    ASSERT_TRUE(read) << now;
    const double seconds = std::chrono::duration<double>(*read - *start).count();
    EXPECT_GT(seconds, 60) << now;
    EXPECT_LT(seconds, 80) << now;
}

TEST(ClockProgramTest, AClockThatIsNoInstantIsRefusedBeforeTheRun) {
    testing_support::TempDir dir;
    for (const char* bad :
         {"2026-02-30", "tomorrow", "2026-12-29T25:00Z", "1969-12-31T23:59:59Z", "9999-01-01", ""}) {
        SCOPED_TRACE(bad);
        auto r = testing_support::RunZentrix(
            {"--headless", "--frames", "1", "--data-dir", dir.path().string(), "--clock-start", bad});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--clock-start expects a UTC time in ISO-8601"), std::string::npos) << r.err;
    }
    auto missing = testing_support::RunZentrix({"--headless", "--frames", "1", "--clock-start"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--clock-start expects"), std::string::npos) << missing.err;

    // The script is checked whole first: a bad `clock` on line 2 stops it before line 1 runs.
    auto script = testing_support::RunZentrix(
        {"--headless", "--data-dir", dir.path().string(), "--script", "-"}, "state\nclock 2026-13-01\n");
    EXPECT_EQ(script.status, 2);
    EXPECT_NE(script.err.find("<stdin>:2: 'clock' expects a UTC time in ISO-8601"), std::string::npos)
        << script.err;
    EXPECT_TRUE(testing_support::StateLines(script.out).empty());

    auto help = testing_support::RunZentrix({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--clock-start TIME"), std::string::npos);
    EXPECT_NE(help.out.find("clock TIME"), std::string::npos);
}

// A window keeps the system clock: asked for a start, it says so and opens nothing.
TEST(ClockProgramTest, AWindowRefusesAClockStart) {
    testing_support::TempDir dir;
    const std::string command = "DISPLAY=:97531 SDL_AUDIODRIVER=dummy '" + std::string(ZENTRIX_BIN) +
                                "' --data-dir '" + dir.path().string() +
                                "' --clock-start 2026-06-10T12:00:00Z 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("--clock-start sets a headless run's clock; a window keeps the system clock"),
              std::string::npos)
        << out;
}

} // namespace
