// The ads through the program itself: its own scene, command line and script, the
// mediation stand-in with the shipped settings (full-screen ads close by themselves
// in a headless run).
#include "ProgramRun.h"
#include "TempDir.h"

#include "engine/prefs/PrefsStore.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;

// Three rows of sturdy bricks; the lowest one reaches the bottom line with the next
// move. The tutorial was seen before.
constexpr const char* NEAR_THE_END =
    R"({"score":12,"balls":1,"coins":5,"pointerPosX":0.0,"data":[)"
    R"({"blocks":[{"hp":99,"isDouble":false,"posx":-1.5285714,"type":0},{"hp":99,"isDouble":false,"posx":1.5285716,"type":0}],"posy":-2.6},)"
    R"({"blocks":[{"hp":99,"isDouble":false,"posx":-0.7642857,"type":0},{"hp":99,"isDouble":false,"posx":0.7642858,"type":0}],"posy":-1.84},)"
    R"({"blocks":[{"hp":99,"isDouble":false,"posx":0.0,"type":0}],"posy":-1.07}]})";
// The same rows two cells higher: two turns of play before it ends.
constexpr const char* MID_GAME =
    R"({"score":12,"balls":1,"coins":5,"pointerPosX":0.0,"data":[)"
    R"({"blocks":[{"hp":99,"isDouble":false,"posx":-1.5285714,"type":0},{"hp":99,"isDouble":false,"posx":1.5285716,"type":0}],"posy":-1.07},)"
    R"({"blocks":[{"hp":99,"isDouble":false,"posx":0.0,"type":0}],"posy":0.46}]})";

class AdsProgramTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;

    void Prepare(const char* save) {
        engine::PrefsStore store;
        ASSERT_TRUE(store.Open(dir.path()).ok);
        store.SetString("save", save);
        store.SetInt("zentrix_TUTORIALSHOWN", 1);
        ASSERT_TRUE(store.Save());
    }
    // Runs the script; returns its state lines.
    std::vector<json> Run(const std::string& script, std::vector<std::string> extra = {}) {
        std::ofstream(dir / "script.txt") << script;
        std::vector<std::string> args{"--headless",
                                      "--seed",
                                      "3",
                                      "--data-dir",
                                      dir.path().string(),
                                      "--script",
                                      (dir / "script.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto result = testing_support::RunZentrix(args);
        EXPECT_EQ(result.status, 0) << result.err.substr(result.err.size() > 2000 ? result.err.size() - 2000
                                                                                  : 0);
        return testing_support::StateLines(result.out);
    }
    static std::size_t Rows(const json& s) { return s["rows"].size(); }
    static bool Screen(const json& s, const char* name) {
        for (const auto& v : s["screens"])
            if (v == name) return true;
        return false;
    }
};

TEST_F(AdsProgramTest, OneMoreChanceContinuesOnceAndTheGameOverInterstitialWaitsForItsInterval) {
    Prepare(NEAR_THE_END);
    const auto s = Run("seconds 9\nstate\n"                     // resumed, ads loaded
                       "aim 30\nseconds 6\nstate\n"             // game over: the offer
                       "seconds 1\nclick OneMoreChanceButton\n" // the video, which pays out
                       "seconds 1\nstate\nseconds 8\nstate\n"   // ... play goes on
                       "aim 30\nseconds 20\n"                   // two more turns:
                       "aim 30\nseconds 20\nstate\n"            // the second game over
                       "seconds 0.5\nstate\nseconds 3\nstate\nseconds 8\nstate\n");
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0]["gameState"], "game");
    EXPECT_TRUE(s[0]["ads"]["initialized"].get<bool>());
    EXPECT_EQ(s[1]["gameState"], "gameover");
    EXPECT_TRUE(s[1]["oneMoreChance"]["panelShown"].get<bool>());
    EXPECT_EQ(s[1]["ads"]["showing"], nullptr) << "no interstitial over the offer";
    const std::size_t rowsAtGameOver = Rows(s[1]);
    EXPECT_EQ(s[2]["ads"]["showing"], "rewarded");
    EXPECT_EQ(s[3]["gameState"], "game");
    EXPECT_EQ(Rows(s[3]), rowsAtGameOver - 2) << "the two lowest rows are gone";
    EXPECT_EQ(s[3]["oneMoreChance"]["chancesLeft"], 0);
    EXPECT_EQ(s[3]["score"], s[1]["score"]);
    // The second game over of the run: no offer, the game-over screen.
    EXPECT_EQ(s[4]["gameState"], "gameover");
    EXPECT_FALSE(s[4]["oneMoreChance"]["panelShown"].get<bool>());
    EXPECT_TRUE(Screen(s[4], "gameOver"));
    // Its interstitial was asked for less than 60 s after the rewarded video: none.
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(s[i]["ads"]["showing"], nullptr) << i;
}

TEST_F(AdsProgramTest, AtGameOverTheInterstitialShowsOnceItsIntervalAllows) {
    Prepare(NEAR_THE_END);
    // 70 s in, longer than the first-interstitial delay (60 s, remote), no video since.
    const auto s = Run("seconds 64\naim 30\nseconds 6\nstate\n"
                       "click GameOverButton\nseconds 1\nstate\nseconds 2.5\nstate\nseconds 6\nstate\n");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_TRUE(s[0]["oneMoreChance"]["panelShown"].get<bool>());
    EXPECT_TRUE(Screen(s[1], "gameOver"));
    EXPECT_EQ(s[1]["ads"]["showing"], nullptr) << "the ad-break countdown first";
    EXPECT_EQ(s[2]["ads"]["showing"], "interstitial");
    EXPECT_EQ(s[3]["ads"]["showing"], nullptr) << "closed by itself (headless)";
    EXPECT_TRUE(Screen(s[3], "gameOver"));
}

TEST_F(AdsProgramTest, UndoAndCoinsAfterARewardedVideo) {
    Prepare(MID_GAME);
    const auto s = Run("seconds 9\naim 30\nseconds 20\naim -30\nseconds 20\nstate\n"
                       "click UndoButton\nseconds 8\nstate\n"
                       "aim 30\nseconds 20\naim 30\nseconds 20\nstate\n" // the offer ran out
                       "click GetCoinButton\nseconds 8\nstate\n");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1]["score"].get<int>(), s[0]["score"].get<int>() - 1) << "the turn before";
    EXPECT_EQ(s[2]["gameState"], "gameover");
    EXPECT_EQ(s[3]["coins"].get<int>(), s[2]["coins"].get<int>() + 20);
}

TEST_F(AdsProgramTest, NoAdsEndsInterstitialsForGoodWhileVideosStillShow) {
    // Buy no-ads in the shop, then a later run.
    Run("seconds 7\nclick ShopButton\nseconds 1\nclick NoAdsButton\nseconds 1\nstate\n");
    {
        engine::PrefsStore store;
        ASSERT_TRUE(store.Open(dir.path()).ok);
        EXPECT_EQ(store.GetInt("ALLINONE_ADS_ENABLED", 1), 0);
    }
    Prepare(NEAR_THE_END);
    const auto s = Run("seconds 64\naim 30\nseconds 6\nstate\nclick GameOverButton\n"
                       "seconds 1\nstate\nseconds 2.5\nstate\nclick GetCoinButton\nseconds 1\nstate\n",
                       {"--log", (dir / "log.txt").string()});
    ASSERT_EQ(s.size(), 4u);
    EXPECT_FALSE(s[0]["ads"]["enabled"].get<bool>());
    EXPECT_EQ(s[2]["ads"]["showing"], nullptr) << "no interstitial";
    EXPECT_EQ(s[3]["ads"]["showing"], "rewarded") << "the coin video still shows";
    std::ifstream log(dir / "log.txt");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("### [ADS]: NoAds"), std::string::npos);
}

TEST_F(AdsProgramTest, AdSettingsOutOfRangeAreRefusedWithExitTwo) {
    testing_support::ExpectSettingsRefused(
        dir.path(), {"standins.ads.fillRate=2", "standins.ads.latencySeconds=-1",
                     "standins.ads.rewardOutcome=sometimes", "standins.ads.autoClose=maybe"});
}

} // namespace
