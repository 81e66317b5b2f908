// The two rewarded-video buttons of the screens: undo in game, coins at game over.
#include "ui/screens/ScreensFixture.h"

namespace screens_test {
namespace {

using State = GameManager::GameState;

class ScreensRewardsTest : public ScreensFixture {
  protected:
    // A game two turns in, so that the turn before the last one is held for undo.
    void TwoTurnsIn() {
        store->DeleteKey("save"); // the last case's game would resume
        TutorialSeen();
        LaunchScreens();
        ASSERT_TRUE(Click("PlayButton"));
        Settle();
        // Two volleys are needed: undo goes back to the turn before the last one, so the assertion
        // below confirms such a state is held before the tests rely on it.
        Volley();
        Volley();
        ASSERT_TRUE(save().IsPrevStateAvailable());
        // Every condition that starts out unmet is met here, so a case in the table can break
        // exactly one of them and blame the result on it.
        InGameGUI::instance->isButtonUndoAllowed = true;
        ads.rewardedLoaded = true;
        h->Frames(1);
    }
};

TEST_F(ScreensRewardsTest, UndoIsOfferedOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const std::vector<Case> cases = {
        {"all hold", [] {}},
        {"remote switch off", [] { InGameGUI::instance->isButtonUndoAllowed = false; }},
        {"during a volley", [] { ShootHandler::instance->isShooting = true; }},
        {"waiting for the last ball",
         [this] {
             // The flag goes up for one frame and comes down again with a ball still in the
             // container. At the check isShooting is false, as in the good case, so the leftover
             // ball is what has to keep the button away.
             ShootHandler::instance->isShooting = true;
             h->Frames(1);
             h->scene().CreateObject("Ball", BallsContainer::instance->gameObject());
             ShootHandler::instance->isShooting = false;
         }},
        {"outside the game state", [this] { gm().gameState = State::menu; }},
        {"no rewarded video", [this] { ads.rewardedLoaded = false; }},
        {"no previous turn", [this] { save().ForgetGame(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh launch, because what a case spoils (a flag, the game
        // state, the saved turn) would otherwise carry over into the next one.
        TwoTurnsIn();
        c.spoil();
        h->Frames(2);
        // The label doubles as the expectation: only the text "all hold" expects the button, so
        // rewording that label turns its case into a failing one.
        EXPECT_EQ(Offered("UndoButton"), std::string(c.what) == "all hold");
    }
}

TEST_F(ScreensRewardsTest, UndoRestoresThePreviousTurnOnlyWhenTheVideoPaysOut) {
    TwoTurnsIn();
    // Score and saved text are taken before the click, so an unpaid video can be shown to leave
    // both exactly as they were.
    const int scoreBefore = score().score();
    const std::string turnBefore = save().json;
    ads.grantReward = false;
    testing_support::LogCapture log;
    ASSERT_TRUE(Click("UndoButton"));
    EXPECT_TRUE(log.Has("###Can't undo - no reward"));
    EXPECT_EQ(score().score(), scoreBefore);
    EXPECT_EQ(save().json, turnBefore);

    // The same button is clicked again without a new turn, which also shows that the unpaid video
    // did not use up the undo.
    ads.grantReward = true;
    ASSERT_TRUE(Click("UndoButton"));
    h->Frames(2);
    // One turn back costs one point here. The held state is then spent, so a second undo in a row
    // is not offered.
    EXPECT_EQ(score().score(), scoreBefore - 1);
    EXPECT_FALSE(Offered("UndoButton")) << "one step only";
}

TEST_F(ScreensRewardsTest, CoinsForAVideoOncePerSceneAndNothingWithoutAReward) {
    TutorialSeen();
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    gm().GameOver();
    Pass(0.6);
    score().SetSpecialPoints(5);

    // No video ready: the button does nothing.
    ASSERT_TRUE(Click("GetCoinButton"));
    // The click itself succeeds, so this button stays clickable with no video loaded; the count of
    // zero shows that the handler stopped before showing one.
    EXPECT_EQ(ads.rewardedShown, 0);
    // A video without reward changes nothing.
    ads.rewardedLoaded = true;
    ads.grantReward = false;
    ASSERT_TRUE(Click("GetCoinButton"));
    EXPECT_EQ(score().specialPoints(), 5);
    // A rewarded video: 20 coins, and the button is off for the rest of the scene.
    ads.grantReward = true;
    ASSERT_TRUE(Click("GetCoinButton"));
    // The starting 5 plus the reward of 20 gives 25, the number the later checks use to detect a
    // second payout.
    EXPECT_EQ(score().specialPoints(), 25);
    EXPECT_FALSE(store->HasUnsavedChanges()) << "a reward is committed at once";
    EXPECT_FALSE(Offered("GetCoinButton"));

    ads.rewardedLoaded = false;
    ASSERT_TRUE(Click("RestartButton"));
    // With a video loaded, this game over shows the continue offer first, which has to be declined
    // to reach the game over screen. The game overs run without a video need no such click.
    ads.rewardedLoaded = true;
    ads.grantReward = true;
    gm().GameOver();
    Pass(0.8);
    ASSERT_TRUE(Click("GameOverButton")); // decline the continue offer
    Pass(0.6);
    EXPECT_EQ(Screens(), (Names{"gameOver"}));
    EXPECT_FALSE(Offered("GetCoinButton")) << "still off after the next game over";
    // The handler is called directly, since the button can no longer be clicked. Coins staying at
    // 25 show that the once-per-scene rule holds in the handler too, not just in the button's
    // visibility.
    GameOverGUI::instance->OnGetCoinButtonClick();
    EXPECT_EQ(score().specialPoints(), 25);

    ASSERT_TRUE(Click("HomeButton"));
    Pass(0.8);
    ASSERT_TRUE(Click("PlayButton"));
    // No video is loaded, yet the button is expected back: its visibility depends on whether this
    // scene has already paid out, not on a video being ready.
    ads.rewardedLoaded = false;
    gm().GameOver();
    Pass(0.6);
    EXPECT_TRUE(Offered("GetCoinButton")) << "a reloaded scene offers it again";
}

TEST_F(ScreensRewardsTest, TheDisplaysFollowTheScoreTheBestAndTheCoins) {
    TutorialSeen();
    LaunchScreens();
    auto text = [this](const char* screen, const char* label) {
        auto* root = h->scene().FindAny(screen);
        std::vector<engine::ui::Text*> texts;
        root->GetComponentsInChildren(texts, true);
        for (auto* t : texts)
            if (t->gameObject()->name() == label) return t->text;
        return std::string("<none>");
    };
    ASSERT_TRUE(Click("PlayButton"));
    Settle();
    EXPECT_EQ(text("InGameGUI", "ScoreText"), "1");
    EXPECT_EQ(text("InGameGUI", "HighScoreText"), "BEST 1");
    // No frame runs between this call and the check, so a display that refreshed itself once per
    // frame would fail.
    score().SetSpecialPoints(42);
    EXPECT_EQ(text("InGameGUI", "CoinText"), "42") << "on the announcement itself";
    gm().GameOver();
    h->Frames(1);
    EXPECT_EQ(text("GameOverGUI", "ScoreText"), "1");
    EXPECT_EQ(text("GameOverGUI", "HighScoreText"), "BEST 1");
    EXPECT_EQ(GameOverGUI::HighScoreLine(0), "BEST 0");
}

} // namespace
} // namespace screens_test
