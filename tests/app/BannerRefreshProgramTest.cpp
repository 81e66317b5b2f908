// A banner on screen through the program itself: the mediation stand-in refreshes it
// every 30 s (shipped settings) while a game shows it.
#include "ProgramRun.h"
#include "TempDir.h"

#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

bool Offers(const nlohmann::json& state, const char* button) {
    for (const auto& b : state["buttons"])
        if (b == button) return true;
    return false;
}

class BannerRefreshProgramTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    testing_support::ProgramResult r;
    // A game starts at `start` (the banner loaded 1 s after the ads came up, about 7 s
    // in) and the banner shows for the 110 s of play.
    void Run(const char* start = "seconds 8") {
        std::ofstream(dir / "script.txt")
            << start << "\nclick PlayButton\nseconds 3\nstate\nseconds 107\nstate\n";
        r = testing_support::RunZentrix({"--headless", "--seed", "4", "--data-dir", dir.path().string(),
                                         "--clock-start", "2026-06-10T12:00:00Z", "--script",
                                         (dir / "script.txt").string()});
        ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    }
    int Shows() {
        engine::PrefsStore store;
        EXPECT_TRUE(store.Open(dir.path()).ok);
        return store.GetInt("c_banner__show", 0);
    }
};

TEST_F(BannerRefreshProgramTest, ARefreshOfTheBannerOnScreenIsNotAnotherShow) {
    Run();
    const auto states = testing_support::StateLines(r.out);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[1]["ads"]["banner"].get<bool>()) << "the banner is still up";
    EXPECT_TRUE(Offers(states[1], "Ad/Banner"));

    engine::PrefsStore store;
    ASSERT_TRUE(store.Open(dir.path()).ok);
    // The SDK loaded it about four times (the caps count every load: "cnt_" + z, x, 1, 0)...
    EXPECT_GE(store.GetInt("__cnt_zx10", 0), 3) << "the banner was refreshed";
    // ...and it was shown once.
    EXPECT_EQ(store.GetInt("c_banner__show", 0), 1);
}

// Play starts while the banner still loads: the game hides it (the unit reads "loaded")
// and asks for it again, before the SDK has it. It shows when it has loaded, once.
TEST_F(BannerRefreshProgramTest, ABannerAskedForBeforeItLoadedShowsOnceItHasLoaded) {
    Run("seconds 7");
    EXPECT_EQ(LinesEndingWith(r.log, "banner : Loaded while showing: show banner"), 1);
    const auto states = testing_support::StateLines(r.out);
    ASSERT_EQ(states.size(), 2u);
    // The SDK's banner is on screen (its button is offered), not only the unit's status.
    for (const auto& state : states)
        EXPECT_TRUE(Offers(state, "Ad/Banner")) << state["buttons"].dump();
    EXPECT_EQ(Shows(), 1);
}

} // namespace

namespace {

// Each show writes the unit's show total with its "show++  " line, and each placement
// handed to the SDK logs its custom part (none in this build: empty).
TEST_F(BannerRefreshProgramTest, TheShowAndItsPlacementAreLogged) {
    Run();
    EXPECT_EQ(LinesEndingWith(r.log, "banner : show++  1"), 1) << "one show, one line";
    EXPECT_EQ(LinesEndingWith(r.log, "banner : Show++   1"), 1);
    EXPECT_EQ(LinesEndingWith(r.log, "banner : show++  2"), 0);
    EXPECT_EQ(LinesEndingWith(r.log, "### [ADS]: Placement custom: "), 1) << "one banner placement";
}

} // namespace
