// A banner on screen through the program itself: the mediation stand-in refreshes it
// every 30 s (shipped settings) while a game shows it.
#include "ProgramRun.h"
#include "TempDir.h"

#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Lines of `text` that end with `tail`.
int LinesEndingWith(const std::string& text, const std::string& tail) {
    int n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            ++n;
    return n;
}

class BannerRefreshProgramTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    testing_support::ProgramResult r;
    // A game starts: the banner shows for the 110 s of play.
    void SetUp() override {
        std::ofstream(dir / "script.txt") << "seconds 8\nclick PlayButton\nseconds 110\nstate\n";
        r = testing_support::RunZentrix({"--headless", "--seed", "4", "--data-dir", dir.path().string(),
                                         "--clock-start", "2026-06-10T12:00:00Z", "--script",
                                         (dir / "script.txt").string()});
        ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    }
};

TEST_F(BannerRefreshProgramTest, ARefreshOfTheBannerOnScreenIsNotAnotherShow) {
    const auto states = testing_support::StateLines(r.out);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_TRUE(states[0]["ads"]["banner"].get<bool>()) << "the banner is still up";

    engine::PrefsStore store;
    ASSERT_TRUE(store.Open(dir.path()).ok);
    // The SDK loaded it about four times (the caps count every load: "cnt_" + z, x, 1, 0)...
    EXPECT_GE(store.GetInt("__cnt_zx10", 0), 3) << "the banner was refreshed";
    // ...and it was shown once.
    EXPECT_EQ(store.GetInt("c_banner__show", 0), 1);
}

} // namespace

namespace {

// Each show writes the unit's show total with its "show++  " line, and each placement
// handed to the SDK logs its custom part (none in this build: empty).
TEST_F(BannerRefreshProgramTest, TheShowAndItsPlacementAreLogged) {
    EXPECT_EQ(LinesEndingWith(r.err, "banner : show++  1"), 1) << "one show, one line";
    EXPECT_EQ(LinesEndingWith(r.err, "banner : Show++   1"), 1);
    EXPECT_EQ(LinesEndingWith(r.err, "banner : show++  2"), 0);
    EXPECT_EQ(LinesEndingWith(r.err, "### [ADS]: Placement custom: "), 1) << "one banner placement";
}

} // namespace
