/*
 * Loads the "Game" scene on a headless engine and checks that its tuning, its state report, its
 * auto-start and its placed components fit together. Each load follows the same order: the scene
 * is registered, the world position is reset, a new engine is built and the scene is loaded,
 * either step by step in the test or through a fixture helper. Singletons such as
 * GameManager::instance and RowsGenerator::instance are therefore read only after a load. Static
 * state, such as the auto-start flag and the registered hub class, outlives an engine, so the
 * tests that set it also clear it.
 */
#include "game/GameFixture.h"

#include "analytics/FirebaseCrashlytics.h"
#include "consent/VpnCheckerController.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/StateReport.h"
#include "engine/ui/Ui.h"
#include "game/progress/ShopHandler.h"
#include "game/rows/ColorsManager.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/DragHandler.h"
#include "game/shooting/DragTresholdFixer.h"
#include "game/shooting/HelpLine.h"
#include "game/shooting/TouchPoint.h"
#include "ui/GUIManager.h"
#include "ui/MainMenuGUI.h"
#include "ui/SoundButton.h"
#include "ui/SoundsManager.h"
#include "ui/TutorialGUI.h"
#include "ui/fitting/FastForwardButtonPosSetter.h"
#include "ui/fitting/SafeZoneMover.h"
#include "ui/fitting/ScreenScaler.h"
#include "ui/screens/CoinText.h"
#include "ui/screens/GameOverGUI.h"
#include "ui/screens/HighScoreText.h"
#include "ui/screens/InGameGUI.h"
#include "ui/screens/PauseGUI.h"
#include "ui/screens/PlayButton.h"
#include "ui/screens/RateButton.h"
#include "ui/screens/ReloadButton.h"
#include "ui/screens/ScoreText.h"
#include "ui/screens/TutorialElements.h"
#include "ui/splash/BackToMervaneButton.h"

#include <fstream>
#include <set>

namespace game_test {
namespace {

using Type = RowObject::ObjectType;

class GameSceneTest : public GameFixture {};

TEST_F(GameSceneTest, TheAuthoredTuningLoadsCleanlyAndEveryKindHasATemplate) {
    RegisterGameScene();
    // Opened before the load, so a complaint written while the scene is being built is caught as
    // well.
    testing_support::LogCapture log;
    GameBounds::ResetWorldPos();
    h = std::make_unique<testing_support::HeadlessEngine>();
    ASSERT_TRUE(h->scene().LoadSceneNow("Game"));
    h->Frames(1);
    EXPECT_FALSE(log.Has("GameScene:")) << "data/game.json has no faults";

    auto* gen = RowsGenerator::instance;
    ASSERT_NE(gen, nullptr);
    // A set ignores order and repeats, so the comparison below asks which kinds have a template,
    // not how many entries the list holds.
    std::set<Type> mapped;
    for (auto& item : gen->prefabs) {
        ASSERT_TRUE(item.prefab);
        // The key an entry is filed under must agree with what its template detects itself to be;
        // otherwise a row would ask for one kind and get another.
        EXPECT_EQ(item.prefab->GetComponent<RowObject>()->DetectType(), item.type);
        mapped.insert(item.type);
    }
    EXPECT_EQ(mapped, (std::set<Type>{Type::BRICK, Type::PLUS, Type::COIN, Type::HORIZONTALBONUS,
                                      Type::VERTICALBONUS, Type::BOUNCEBONUS}));
    // Doubling the brick weight tests for more than half without a division: 6 of 11 gives 12 > 11
    // and passes, while 5 of 10 gives 10 > 10 and fails.
    int bricks = 0, total = 0;
    for (auto& e : gen->rowObjectsAndTheirSpawnProbabilities) {
        total += e.spawnProbability;
        // An entry may have no object. Its weight still counts in the total but never as a brick,
        // so the majority is taken over all draws.
        if (e.rowObject && e.rowObject->GetComponent<RowObject>()->DetectType() == Type::BRICK)
            bricks += e.spawnProbability;
    }
    EXPECT_GT(bricks * 2, total) << "bricks are the common draw";
    EXPECT_EQ(GameManager::instance->gameState, GameManager::GameState::menu);
}

// Puts four faults of different sorts beside one good value: a text for a number, an unknown kind,
// an unusable color and a launch height that does not fit the playfield. Each fault must fall back
// on its own, so the gap of 0.1 in the same "rows" object as the bad column count still applies.
TEST_F(GameSceneTest, FaultyTuningKeepsTheDefaultsAndSaysWhich) {
    auto file = dir / "game.json";
    std::ofstream(file) << R"({"rows": {"columns": "seven", "gap": 0.1},
        "spawnTable": [{"kind": "DRAGON", "weight": 3}],
        "colors": {"block": [{"time": 0, "color": "red"}]},
        "playfield": {"launchY": -10}})";
    testing_support::LogCapture log;
    GameSceneConfig c = GameSceneConfig::Load(file);
    // A default-constructed config holds the built-in values, so the expectations follow those
    // values when they are retuned.
    const GameSceneConfig d;
    EXPECT_EQ(c.columns, d.columns);
    EXPECT_FLOAT_EQ(c.gap, 0.1f) << "good values still apply";
    EXPECT_EQ(c.spawnTable.size(), d.spawnTable.size());
    EXPECT_EQ(c.blockGradient.size(), d.blockGradient.size());
    EXPECT_EQ(c.launchY, d.launchY);
    // Exactly one message for each fault: zero would mean a silent fallback, two a repeated
    // report.
    EXPECT_EQ(log.Count("rows.columns"), 1);
    EXPECT_EQ(log.Count("spawnTable"), 1);
    EXPECT_EQ(log.Count("colors.block"), 1);
    EXPECT_EQ(log.Count("playfield heights"), 1);

    // A fresh capture, so the message has to come from loading the absent file and not from the
    // faulty one above.
    testing_support::LogCapture log2;
    GameSceneConfig missing = GameSceneConfig::Load(dir / "none.json");
    EXPECT_EQ(missing.columns, d.columns);
    EXPECT_TRUE(log2.Has("built-in tuning"));
}

// Plays one volley from a new game and compares the whole report with the live scene. The volley
// adds the second row, which is why two rows and a score of 2 are expected.
TEST_F(GameSceneTest, StateReportsTheGameTheRowsAndTheSave) {
    RegisterGameScene();
    Launch(BricksOnly());
    Start();
    Volley();
    auto state = engine::StateReport::Collect();
    EXPECT_EQ(state["gameState"], "game");
    EXPECT_EQ(state["score"], 2);
    EXPECT_EQ(state["highScore"], 2);
    EXPECT_EQ(state["lifeTimeScore"], 3);
    EXPECT_EQ(state["coins"], 0);
    ASSERT_EQ(state["rows"].size(), 2u);
    // The newest row comes last, in the same order as Rows(), so index 1 is the row this volley
    // brought in and its bricks have life 2.
    auto& newest = state["rows"][1];
    EXPECT_FLOAT_EQ(newest["y"].get<float>(), Rows()[1]->transform().position().y);
    int plus = 0;
    // Anything that is not a plus must be a brick, so a coin or a bonus in the row fails on its
    // type. The counter then asks for exactly one plus.
    for (auto& o : newest["objects"]) {
        if (o["type"] == "PLUS")
            ++plus;
        else {
            EXPECT_EQ(o["type"], "BRICK");
            EXPECT_EQ(o["life"], 2);
            EXPECT_EQ(o["double"], false);
        }
    }
    EXPECT_EQ(plus, 1);
    EXPECT_EQ(state["save"]["held"], true);
    EXPECT_EQ(state["save"]["stored"], true) << "every completed turn is in the store";
    h->engine.SetPaused(true);
    EXPECT_EQ(engine::StateReport::Collect()["save"]["stored"], true);
}

// The flag stays on for both launches. The first has nothing to resume and must start a game with
// one row; the second finds the game left after two volleys, which must win over auto-start.
TEST_F(GameSceneTest, AutoStartBeginsAGameUnlessASavedOneWasResumed) {
    SetGameAutoStart(true);
    Launch();
    h->Frames(2);
    EXPECT_EQ(gm().gameState, GameManager::GameState::game);
    EXPECT_EQ(Rows().size(), 1u);
    Volley();
    Volley();
    const int sc = score().score();
    CloseApp();
    Launch();
    h->Frames(3);
    EXPECT_EQ(score().score(), sc) << "the saved game, not a new one";
    // The flag is global, so leaving it on would start a game in later tests that expect the menu.
    // The checks above are all EXPECT, so a mismatch does not skip this line.
    SetGameAutoStart(false);
}

} // namespace
} // namespace game_test

namespace game_test {
namespace {

// Loads the registered scene with its own tuning instead of going through Launch, and makes sure
// the hub class does not stay registered after a test.
class ShippedSceneTest : public GameFixture {
  protected:
    void TearDown() override {
        engine::Platform::UnregisterClass(MervixAPI::BackToMervaneButton::HUB_CLASS);
        GameFixture::TearDown();
    }
    // The scene the program registers as "Game", loaded as the splash hands over.
    void LoadShipped() {
        RegisterGameScene();
        GameBounds::ResetWorldPos();
        h = std::make_unique<testing_support::HeadlessEngine>();
        ASSERT_TRUE(h->scene().LoadSceneNow("Game"));
        // A second of frames lets the components run their start-up before a test looks them up.
        h->Seconds(1);
    }
};

// What the program ships is what the tests play: every component the screens, the
// fitting, the sound and the crash reports place is in the registered scene.
TEST_F(ShippedSceneTest, HoldsEveryComponentTheGameAndItsScreensPlace) {
    for (bool hub : {false, true}) {
        SCOPED_TRACE(hub ? "inside the hub" : "on its own");
        // Each pass begins without the hub class and only the second adds it. This has to precede
        // LoadShipped, because the state of the button is judged on the freshly loaded scene.
        engine::Platform::UnregisterClass(MervixAPI::BackToMervaneButton::HUB_CLASS);
        if (hub)
            engine::Platform::RegisterClass(MervixAPI::BackToMervaneButton::HUB_CLASS,
                                            {{"OnClick", engine::StaticMember::Method([] {})}});
        LoadShipped();
        auto& s = h->scene();
        EXPECT_NE(ScreenScaler::instance(), nullptr);
        EXPECT_EQ(s.FindAll<ScreenScaler>().size(), 1u);
        EXPECT_GE(s.FindAll<SafeZoneMover>().size(), 6u) << "every screen fits the safe area";
        auto setters = s.FindAll<FastForwardButtonPosSetter>();
        ASSERT_EQ(setters.size(), 1u);
        EXPECT_TRUE(setters[0]->posBottom) << "the playfield-bottom marker is set";
        EXPECT_EQ(setters[0]->gameObject()->name(), "FastForwardButton");
        EXPECT_EQ(s.FindAll<FirebaseCrashlytics>().size(), 1u);
        auto backs = s.FindAll<MervixAPI::BackToMervaneButton>();
        // FindAll has to return inactive objects too: the button is expected once in both passes,
        // although it is hidden in the first.
        ASSERT_EQ(backs.size(), 1u);
        EXPECT_EQ(backs[0]->gameObject()->activeSelf(), hub) << "shown exactly when the hub is there";
        EXPECT_EQ(engine::ui::EventSystem::FindActiveButton("BackToMervaneButton") != nullptr, hub);
        // Pairs a count with a name, so a failure in the loop says which component is absent.
        struct Placed {
            const char* name;
            size_t count;
        };
        const Placed placed[] = {
            {"GameManager", s.FindAll<GameManager>().size()},
            {"Pointer", s.FindAll<Pointer>().size()},
            {"Arrow", s.FindAll<Arrow>().size()},
            {"HelpLine", s.FindAll<HelpLine>().size()},
            {"DragHandler", s.FindAll<DragHandler>().size()},
            {"DragTresholdFixer", s.FindAll<DragTresholdFixer>().size()},
            {"TouchPoint", s.FindAll<TouchPoint>().size()},
            {"SoundsManager", s.FindAll<SoundsManager>().size()},
            {"SoundButton", s.FindAll<GUIScripts::SoundButton>().size()},
            {"GUIManager", s.FindAll<GUIScripts::GUIManager>().size()},
            {"MainMenuGUI", s.FindAll<GUIScripts::MainMenuGUI>().size()},
            {"InGameGUI", s.FindAll<GUIScripts::InGameGUI>().size()},
            {"PauseGUI", s.FindAll<GUIScripts::PauseGUI>().size()},
            {"TutorialGUI", s.FindAll<GUIScripts::TutorialGUI>().size()},
            {"GameOverGUI", s.FindAll<GUIScripts::GameOverGUI>().size()},
            {"ScoreText", s.FindAll<GUIScripts::ScoreText>().size()},
            {"HighScoreText", s.FindAll<GUIScripts::HighScoreText>().size()},
            {"CoinText", s.FindAll<GUIScripts::CoinText>().size()},
            {"TutorialElements", s.FindAll<GUIScripts::TutorialElements>().size()},
            {"PlayButton", s.FindAll<GUIScripts::PlayButton>().size()},
            {"RateButton", s.FindAll<GUIScripts::RateButton>().size()},
            {"ReloadButton", s.FindAll<GUIScripts::ReloadButton>().size()},
            {"ShopHandler", s.FindAll<ShopHandler>().size()},
        };
        for (const Placed& p : placed)
            EXPECT_GE(p.count, 1u) << p.name;

        // Buttons click once the VPN gate's overlay has gone: the main menu's Play,
        // pressed and released through the input path.
        for (int i = 0; i < 600 && VpnCheckerController::instance()->isOverlayActive(); ++i)
            h->Frames(1);
        // Cleared right before the tap, so the count of 1 below belongs to this click alone.
        engine::Audio::ResetCounters();
        auto* play = engine::ui::EventSystem::FindActiveButton("PlayButton");
        ASSERT_NE(play, nullptr);
        h->Tap(play->screenCenter());
        EXPECT_EQ(engine::Audio::PlayCountOf(SoundsManager::BuiltInClips().button->name), 1);
        // Destroys this engine before the next pass. Without it, the assignment in LoadShipped
        // would build the second engine while the first still existed.
        h.reset();
    }
}

} // namespace
} // namespace game_test
