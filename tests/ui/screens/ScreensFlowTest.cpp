/*
 * Drives the game's screens in a headless engine by taps, keys and script lines, then checks the
 * visible screens, the time scale, the game state and the buttons on offer. The fixture's
 * preference store and fake ads outlive a relaunch, while the engine and its scene are built anew
 * by LaunchScreens. What the tests put into the store, such as the tutorial flag, therefore has to
 * be there before the Play click that reads it. Pass lets panels finish moving; a check made
 * without it states what must hold at once.
 */
#include "ui/screens/ScreensFixture.h"

#include "app/Autoplay.h"
#include "engine/runtime/ScriptRunner.h"
#include "engine/runtime/StateReport.h"
#include "ui/screens/NewBestBadge.h"
#include "ui/screens/OneMoreChancePanel.h"

#include <functional>
#include <sstream>

namespace screens_test {
namespace {

using State = GameManager::GameState;

class ScreensFlowTest : public ScreensFixture {};

// One step of play through the real buttons, and what the player sees afterwards.
struct Step {
    const char* what;
    std::function<void()> act;
    // Compared whole and in order with the visible screens, so an extra screen fails the step as
    // much as a missing one.
    Names screens;
    // 0 while the tutorial or pause panel holds the game, 1 otherwise. It is checked right after
    // the action and again once the screens have settled.
    float timeScale;
    State state;
    // Only a lower bound: further buttons may be on offer without failing the step.
    Names offered; // buttons that must be offered (clickable)
};

// The steps are one continuous session, each starting where the one before ended, so moving or
// inserting a step changes what the later ones see. For example, "play, first game ever" opens the
// tutorial, and the later "play, tutorial seen" goes straight to the game because of it.
TEST_F(ScreensFlowTest, EveryButtonLeadsToTheScreensOfItsState) {
    // Builds the action without running it; the click happens when the step's turn comes. A failed
    // ASSERT leaves only the inner lambda, so the step's remaining checks still run and report.
    auto click = [this](const char* name) {
        return [this, name] { ASSERT_TRUE(Click(name)) << name << " is not offered"; };
    };
    // The video flag has to be set before GameOver, because it decides which screen follows: with
    // a video loaded the continue offer shows, without one the game-over screen.
    auto gameOver = [this](bool video) {
        return [this, video] {
            ads.rewardedLoaded = video;
            gm().GameOver();
        };
    };
    // The shop's back button: the shop closes, then the main menu shows.
    auto leaveShop = [this] {
        ShopHandler::instance->Deactivate();
        gui().ShowMainMenuGUI();
    };
    const std::vector<Step> steps = {
        {"launch",
         [] {},
         {"mainMenu", "inGame"},
         1,
         State::menu,
         // The in-game screen shows in the menu as it is: pause, tutorial and score too.
         {"PlayButton", "ShopButton", "SoundButton", "RateButton", "PauseButton", "TutorialButton"}},
        {"play, first game ever",
         click("PlayButton"),
         {"inGame", "tutorial"},
         0,
         State::game,
         {"TutorialCloseButton"}},
        {"close the tutorial",
         click("TutorialCloseButton"),
         {"inGame"},
         1,
         State::game,
         {"PauseButton", "TutorialButton"}},
        {"pause",
         click("PauseButton"),
         {"inGame", "pause"},
         0,
         State::game,
         {"PauseCloseButton", "RestartButton", "HomeButton", "SoundButton"}},
        {"resume", click("PauseCloseButton"), {"inGame"}, 1, State::game, {"PauseButton"}},
        {"tutorial again",
         click("TutorialButton"),
         {"inGame", "tutorial"},
         0,
         State::game,
         {"TutorialCloseButton"}},
        {"close it", click("TutorialCloseButton"), {"inGame"}, 1, State::game, {"PauseButton"}},
        {"lost, no video",
         gameOver(false),
         {"gameOver"},
         1,
         State::gameover,
         {"GetCoinButton", "RestartButton", "BallShopButton", "HomeButton"}},
        {"play again", click("RestartButton"), {"inGame"}, 1, State::game, {"PauseButton"}},
        {"pause", click("PauseButton"), {"inGame", "pause"}, 0, State::game, {"RestartButton"}},
        {"restart from pause", click("RestartButton"), {"inGame"}, 1, State::game, {"PauseButton"}},
        {"lost, video ready",
         gameOver(true),
         {"oneMoreChance"},
         1,
         State::gameover,
         {"OneMoreChanceButton", "GameOverButton"}},
        {"decline", click("GameOverButton"), {"gameOver"}, 1, State::gameover, {"HomeButton"}},
        {"home", click("HomeButton"), {"mainMenu", "inGame"}, 1, State::menu, {"PlayButton"}},
        {"play, tutorial seen", click("PlayButton"), {"inGame"}, 1, State::game, {"PauseButton"}},
        {"menu from anywhere",
         [this] { gui().ShowMainMenuGUI(); },
         {"mainMenu", "inGame"},
         1,
         State::menu,
         {"PlayButton"}},
        {"shop from the menu", click("ShopButton"), {"shop"}, 1, State::menu, {}},
        {"back from the shop", leaveShop, {"mainMenu", "inGame"}, 1, State::menu, {"PlayButton"}},
        {"play", click("PlayButton"), {"inGame"}, 1, State::game, {"PauseButton"}},
        {"lost", gameOver(false), {"gameOver"}, 1, State::gameover, {"BallShopButton"}},
        {"shop from the game over", click("BallShopButton"), {"shop"}, 1, State::gameover, {}},
        {"back from the shop", leaveShop, {"mainMenu", "inGame"}, 1, State::menu, {"PlayButton"}},
    };
    // TutorialSeen is left out on purpose here, since the second step needs an installation that
    // has not shown the tutorial yet.
    LaunchScreens();
    Pass(0.5);
    EXPECT_TRUE(Offered("PauseButton")) << "the in-game screen's pause shows in the menu";
    EXPECT_TRUE(h->scene().Find("ScoreText")) << "and its score";
    EXPECT_FALSE(Offered("UndoButton"));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(engine::Time::timeScale(), step.timeScale) << "at once";
        Pass(0.8);
        EXPECT_EQ(Screens(), step.screens);
        // The engine's state report must give the same list as the screens' own report, so both
        // are held against the same expectation.
        EXPECT_EQ(engine::StateReport::Collect()["screens"], step.screens);
        EXPECT_EQ(engine::Time::timeScale(), step.timeScale);
        // The shop has no state of its own: it keeps menu or gameover, depending on where it was
        // opened.
        EXPECT_EQ(gm().gameState, step.state);
        for (const std::string& b : step.offered)
            EXPECT_TRUE(Offered(b.c_str())) << b;
        if (step.timeScale == 0) {
            // Exact equality is right for these floats: at time scale 0 the game clock gains
            // nothing, however many frames run.
            const float frozen = engine::Time::time();
            Pass(0.5);
            EXPECT_EQ(engine::Time::time(), frozen) << "the game is frozen";
        }
    }
}

// A click whose press and release fall into one frame (the script's clicknow) is a
// click on the button and nothing else: no volley under the tutorial after Play, none
// as the pause panel opens between volleys.
TEST_F(ScreensFlowTest, AQuickClickOnPlayOrPauseFiresNoVolley) {
    LaunchScreens();
    Pass(0.5);
    std::ostringstream out;
    engine::ScriptRunner::Hooks hooks;
    // Gives the runner the same point that the fixture's Click taps, the button's centre, or
    // nothing if no such button is active.
    hooks.findButton = [](const std::string& name) -> std::optional<engine::Vector2> {
        if (auto* b = engine::ui::EventSystem::FindActiveButton(name)) return b->screenCenter();
        return std::nullopt;
    };
    hooks.aimPoint = [this](float degrees) { return AimScreenPoint(h->scene(), degrees); };
    engine::ScriptRunner runner(h->engine, hooks, out);
    auto run = [&](const std::string& line) {
        std::string error;
        ASSERT_TRUE(runner.RunLine(line, error)) << line << ": " << error;
    };
    // A ball in the container or a running shot each count as a volley, so both must be absent.
    auto nothingFired = [&](const char* when) {
        EXPECT_EQ(BallsContainer::instance->childCount(), 0) << when;
        EXPECT_FALSE(ShootHandler::instance->isShooting) << when;
    };
    run("clicknow PlayButton");
    Pass(0.5);
    EXPECT_EQ(gm().gameState, State::game);
    EXPECT_EQ(Screens(), (Names{"inGame", "tutorial"}));
    nothingFired("after Play");
    run("clicknow TutorialCloseButton");
    Pass(0.5);
    nothingFired("after the tutorial");

    run("aim 15");
    // The aimed volley is real and has to end first; its balls would otherwise look like ones
    // fired by the click on pause.
    ASSERT_TRUE(RunVolleyOut());
    Settle();
    run("clicknow PauseButton");
    Pass(0.5);
    EXPECT_EQ(Screens(), (Names{"inGame", "pause"}));
    nothingFired("as the pause panel opens");
}

// A screen on its way out takes no touches: the first aim after RESUME fires, though
// the pause panel takes 0.3 s to disappear.
TEST_F(ScreensFlowTest, TheFirstShotAfterResumeIsNotSwallowedByTheLeavingPausePanel) {
    TutorialSeen();
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    Settle();
    ASSERT_TRUE(Click("PauseButton"));
    Pass(0.5);
    ASSERT_TRUE(Click("PauseCloseButton"));
    // Guards the premise of the test: if the panel were already gone, the shot below would prove
    // nothing about a leaving screen.
    ASSERT_TRUE(gui().pauseGUI->gameObject()->activeSelf()) << "the panel is still leaving";
    Fire(10);
    h->Frames(2);
    EXPECT_TRUE(ShootHandler::instance->isShooting || BallsContainer::instance->childCount() > 0);
}

// A game that beats the best gets its moment on the game-over screen: the score's
// first-time-beaten event brings the "new best" badge; a game that beats nothing has none.
TEST_F(ScreensFlowTest, TheGameOverScreenCelebratesANewBestOnly) {
    TutorialSeen();
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    Settle();
    Volley();
    // A game starts at score 1 and this one volley brings it to 2, which becomes the best. The
    // game after the restart ends without a volley, at 1, and so stays below it.
    ASSERT_EQ(score().highScore(), 2);
    gm().GameOver();
    Pass(1);
    // The pointer is used again after the restart, which works because a restart keeps the scene
    // and its objects.
    auto* badge = gui().gameOverGUI->GetComponent<NewBestBadge>();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->shown()) << "the first game beat the stored best of 0";
    ASSERT_TRUE(Click("RestartButton"));
    Settle();
    EXPECT_EQ(score().score(), 1);
    gm().GameOver();
    Pass(1);
    EXPECT_FALSE(badge->shown()) << "1 does not beat 2";
}

// P pauses during play and resumes; it does nothing in the menu; Escape stays the
// device's back key and does not pause.
TEST_F(ScreensFlowTest, ThePKeyPausesAndResumesDuringPlayOnly) {
    TutorialSeen();
    LaunchScreens();
    Pass(0.5);
    Key(engine::Key::p);
    Pass(0.5);
    EXPECT_EQ(Screens(), (Names{"mainMenu", "inGame"})) << "no pause from the menu by key";
    ASSERT_TRUE(Click("PlayButton"));
    Settle();
    // Escape is tried during play, where P would pause, so that a missing pause is down to the key
    // and not to the state.
    Key(engine::Key::escape);
    Pass(0.5);
    EXPECT_EQ(Screens(), (Names{"inGame"}));
    Key(engine::Key::p);
    Pass(0.5);
    EXPECT_EQ(Screens(), (Names{"inGame", "pause"}));
    EXPECT_EQ(engine::Time::timeScale(), 0);
    Key(engine::Key::p);
    Pass(0.5);
    EXPECT_EQ(Screens(), (Names{"inGame"}));
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(ScreensFlowTest, HomeDeletesTheSavedGameAndRestartKeepsTheScene) {
    TutorialSeen();
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    Settle();
    Volley();
    // There must be a save before Home is pressed, or its absence afterwards would show nothing.
    ASSERT_FALSE(save().json.empty());
    // Kept only to compare addresses; after Home the old manager must not be used through it.
    auto* managerBefore = GUIManager::instance;
    ASSERT_TRUE(Click("PauseButton"));
    ASSERT_TRUE(Click("RestartButton"));
    EXPECT_EQ(GUIManager::instance, managerBefore) << "a restart keeps the scene";
    Settle();
    // Plays on in the restarted game so that it has a save of its own for Home to delete.
    Volley();
    ASSERT_FALSE(save().json.empty());
    ASSERT_TRUE(Click("PauseButton"));
    ASSERT_TRUE(Click("HomeButton"));
    EXPECT_TRUE(save().json.empty());
    EXPECT_FALSE(save().IsSaveAvailable());
    EXPECT_NE(GUIManager::instance, managerBefore) << "home builds the scene anew";
    // Home was pressed from the pause panel, at time scale 0, and the new scene must not start
    // frozen.
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(ScreensFlowTest, ATutorialOpenedByARestartKeepsTheGameFrozen) {
    // A saved game resumed at launch never went through StartGame, so the first
    // restart is the first game that asks for the tutorial.
    TutorialSeen();
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    Settle();
    Volley();
    // Pausing the engine writes the preference store through onFlush, so the game is stored before
    // the app closes.
    h->engine.SetPaused(true);
    CloseApp();
    LaunchScreens();
    Pass(0.5);
    ASSERT_EQ(Screens(), (Names{"inGame"})) << "the saved game resumed";
    // Clears the flag only after the resume, so that the restart finds the tutorial unseen.
    Zentrix::Scripts::PlayerPrefsManager::SetInt("TUTORIALSHOWN", 0);
    ASSERT_TRUE(Click("PauseButton"));
    ASSERT_TRUE(Click("RestartButton"));
    Pass(0.5);
    EXPECT_EQ(Screens(), (Names{"inGame", "tutorial"}));
    // A restart from pause normally sets the time scale back to 1, as the step table shows; the
    // tutorial it opens must still end up holding it at 0.
    EXPECT_EQ(engine::Time::timeScale(), 0);
    ASSERT_TRUE(Click("TutorialCloseButton"));
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// The tutorial has to be marked as seen when it opens, not when it is closed: the first run ends
// without a press on its close button, and the second must still skip it.
TEST_F(ScreensFlowTest, TheTutorialOpensOnTheFirstGameOfAnInstallationOnly) {
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    ASSERT_TRUE(gui().tutorialGUI->isOpen());
    // The app is closed while the tutorial is still open.
    CloseApp();
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    EXPECT_FALSE(gui().tutorialGUI->isOpen());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    gm().StartGame();
    EXPECT_FALSE(gui().tutorialGUI->isOpen()) << "nor on a later game";
}

TEST_F(ScreensFlowTest, TheBackKeyLeavesEveryScreenAsItIs) {
    // No screen of the game binds the back key; it belongs to the hub return and
    // the system dialogs.
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const std::vector<Case> cases = {
        {"main menu", [] {}},
        {"in game", [this] { Click("PlayButton"); }},
        {"pause",
         [this] {
             Click("PlayButton");
             Click("PauseButton");
         }},
        {"tutorial",
         [this] {
             Click("PlayButton");
             Click("TutorialButton");
         }},
        {"game over",
         [this] {
             Click("PlayButton");
             gm().GameOver();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh launch with the tutorial marked as seen; otherwise Play
        // would open it and the "in game" case would look at the wrong screen.
        TutorialSeen();
        LaunchScreens();
        c.open();
        Pass(0.6);
        // The state is recorded, not spelled out, because the test is about the key changing
        // nothing, whatever was showing.
        const Names before = Screens();
        const float scale = engine::Time::timeScale();
        Key(engine::Key::escape);
        Pass(0.6);
        EXPECT_EQ(Screens(), before);
        EXPECT_EQ(engine::Time::timeScale(), scale);
    }
}

// The launched scene already has its screens, so a second build must add no object and no second
// GUIManager.
TEST_F(ScreensFlowTest, TheBuilderLeavesASceneWithScreensAsItIs) {
    LaunchScreens();
    const size_t objects = h->scene().objectCount();
    BuildScreens(h->scene());
    EXPECT_EQ(h->scene().objectCount(), objects);
    EXPECT_EQ(h->scene().FindAll<GUIManager>().size(), 1u);
}

// The continue offer counts 11 down to 1 over 8 s; when it runs out the run ends
// exactly as with the decline button.
TEST_F(ScreensFlowTest, TheContinueOfferRunningOutEndsTheRunAsDeclining) {
    // Both endings go through the same checks below, which is what makes them equal.
    for (const bool decline : {false, true}) {
        SCOPED_TRACE(decline ? "declined" : "ran out");
        TutorialSeen();
        LaunchScreens();
        ASSERT_TRUE(Click("PlayButton"));
        Pass();
        ads.rewardedLoaded = true;
        gm().GameOver();
        Pass(0.75); // the panel's fade-in
        auto* chance = OneMoreChanceController::instance();
        auto* panel = chance->_panel->GetComponent<OneMoreChancePanel>();
        ASSERT_TRUE(panel && panel->_isCounting);
        // The argument is the time in seconds since the count began.
        EXPECT_EQ(panel->CounterValue(0), 11);
        EXPECT_EQ(panel->CounterValue(7.9f), 1);
        if (decline) {
            ASSERT_TRUE(Click("GameOverButton"));
        } else {
            // The count was already running 0.75 s after the loss, so its 8 s are over by 8.75 s.
            // At 0.75 + 7.5 = 8.25 s the offer must still be up; 0.6 s more makes 8.85 s, past the
            // end whenever during the fade-in it began.
            Pass(7.5);
            EXPECT_TRUE(chance->isPanelShown()) << "still counting";
            Pass(0.6);
        }
        Pass(0.5);
        EXPECT_FALSE(chance->isPanelShown());
        EXPECT_EQ(Screens(), Names{"gameOver"});
        EXPECT_EQ(ads.Count(""), 1) << "the game-over interstitial is asked for";
        // Neither ending plays the rewarded video or uses up the chance to continue.
        EXPECT_EQ(ads.rewardedShown, 0);
        EXPECT_EQ(chance->chancesAvailable(), 1);
        // The fake ads are shared by both rounds; without this the second would count the first
        // one's interstitial too and find 2.
        ads.interstitials.clear();
    }
}

} // namespace
} // namespace screens_test
