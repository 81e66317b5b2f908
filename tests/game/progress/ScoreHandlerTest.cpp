/*
 * Drives one score component through its setters and compares three views of the result: the
 * accessors, the recorded event calls and the integers left in an in-memory preference store. The
 * store is made current before the component is created, so the handler's stored values belong to
 * the running test. Callbacks registered at setup append to the fixture's vectors and counter,
 * which therefore hold what was announced since they were last cleared.
 */
#include "TestEngine.h"

#include "core/ZentrixPlayerPrefsManager.h"
#include "engine/prefs/PrefsStore.h"
#include "game/progress/ScoreHandler.h"

#include <gtest/gtest.h>

namespace {

using Zentrix::Scripts::ScoreHandler;

class ScoreHandlerTest : public ::testing::Test {
  protected:
    engine::PrefsStore store; // in memory, this test's own
    testing_support::HeadlessEngine h;
    ScoreHandler* s = nullptr;
    std::vector<int> highscoreChanged, scoredHighscore;
    int coinEvents = 0;

    void SetUp() override {
        engine::PrefsStore::SetCurrent(&store);
        s = h.scene().CreateObject("ScoreHandler")->AddComponent<ScoreHandler>();
        s->OnHighscoreChanged.Add([this](int v) { highscoreChanged.push_back(v); });
        s->OnScoredHighscore.Add([this](int v) { scoredHighscore.push_back(v); });
        s->OnSpecialPointsChanged.Add([this] { ++coinEvents; });
    }
    // The store is a fixture member, so it is unregistered before the fixture is destroyed.
    void TearDown() override { engine::PrefsStore::SetCurrent(nullptr); }
};

TEST_F(ScoreHandlerTest, BeatingTheBestFollowsTheScoreAndAnnouncesTheRecordOnce) {
    s->SetHighScore(12);
    // Drops whatever the direct set announced, so the checks below see just what SetScore causes.
    highscoreChanged.clear();
    // The loop ends on 12, equal to the best: a tie is not a record, the score has to exceed it.
    for (int v = 1; v <= 12; ++v)
        s->SetScore(v);
    EXPECT_TRUE(highscoreChanged.empty());
    s->SetScore(13);
    s->SetScore(14);
    EXPECT_EQ(scoredHighscore, std::vector<int>({13}));
    EXPECT_EQ(highscoreChanged, std::vector<int>({13, 14}));
    EXPECT_EQ(s->highScore(), 14);
    EXPECT_EQ(Zentrix::Scripts::PlayerPrefsManager::GetInt("HIGHSCORE"), 14);
    EXPECT_EQ(store.GetInt("zentrix_HIGHSCORE"), 14) << "through the game's prefixed wrapper";

    // The reset clears the session flag, which is what lets 15 be announced as a record again over
    // the kept 14.
    s->reset();
    EXPECT_EQ(s->score(), 0);
    EXPECT_FALSE(s->highscoreScoredInThisSession);
    EXPECT_EQ(s->highScore(), 14) << "a reset keeps the best";
    s->SetScore(15);
    EXPECT_EQ(scoredHighscore, std::vector<int>({13, 15})) << "once per game";
}

TEST_F(ScoreHandlerTest, TheRunningTotalAddsEveryValueTheScoreIsSetTo) {
    store.SetInt("zentrix_LIFETIMESCORE", 100);
    s->SetScore(1);
    s->SetScore(2);
    s->SetScore(3);
    // 100 + 1 + 2 + 3 = 106: the values themselves are summed, not the increases, which would give
    // 103.
    EXPECT_EQ(s->lifeTimeScore(), 106);
    s->reset();
    EXPECT_EQ(s->lifeTimeScore(), 106);
    s->SetHighScore(9);
    scoredHighscore.clear();
    // Restoring counts like setting the score, 106 + 7 = 113, but 7 stays below the best of 9 and
    // so announces no record.
    s->Deserialize({7, false}); // a restored game at score 7
    EXPECT_EQ(s->lifeTimeScore(), 113);
    EXPECT_EQ(s->highScore(), 9);
    EXPECT_TRUE(scoredHighscore.empty());
}

TEST_F(ScoreHandlerTest, MultipleOfIsFalseAtZeroAndTrueOnWholeQuotients) {
    struct Case {
        int score, of;
        bool expected;
    };
    const Case cases[] = {{0, 10, false}, {5, 10, false},  {10, 10, true}, {20, 10, true},
                          {30, 10, true}, {31, 10, false}, {15, 5, true}};
    for (const auto& c : cases) {
        s->SetScore(c.score);
        EXPECT_EQ(s->IsScoreMultipleOf(c.of), c.expected) << c.score << " of " << c.of;
    }
}

TEST_F(ScoreHandlerTest, CoinsAreStoredAtOnceAndAnnouncedEvenWhenUnchanged) {
    EXPECT_EQ(s->specialPoints(), 0);
    s->SetSpecialPoints(5);
    s->SetSpecialPoints(5);
    EXPECT_EQ(coinEvents, 2);
    EXPECT_EQ(store.GetInt("zentrix_SPECIALPOINTS"), 5);
}

} // namespace
