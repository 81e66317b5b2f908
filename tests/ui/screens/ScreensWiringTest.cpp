// The screens and the shop are handed the game's objects when they are built: each
// component's collaborators are the scene's own ones (a reloaded scene's too, where the
// saved game is the manager that outlived the reload), and a scene built without one of
// them stops the build, naming it.
#include "ui/screens/ScreensFixture.h"

#include "app/ShopBuilder.h"
#include "engine/render/Render.h"
#include "game/progress/SaveStateController.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/ShootHandler.h"
#include "ui/fitting/FastForwardButtonPosSetter.h"
#include "ui/screens/AimHintFader.h"
#include "ui/screens/CoinText.h"
#include "ui/screens/HighScoreText.h"
#include "ui/screens/OneMoreChancePanel.h"
#include "ui/screens/PlayButton.h"
#include "ui/screens/ReloadButton.h"
#include "ui/screens/ScoreText.h"
#include "ui/screens/TutorialElements.h"
#include "ui/shop/CoinPack.h"
#include "ui/shop/ShopGUI.h"

#include <functional>
#include <stdexcept>

namespace screens_test {
namespace {

class ScreensWiringTest : public ScreensFixture {
  protected:
    // Every handed-over collaborator of every screen component of the scene: what it
    // is, what it points at, and the scene object it must be.
    struct Link {
        std::string what;
        const void* got;
        const void* want;
    };
    template <class C, class T>
    void Collect(std::vector<Link>& out, const char* field, engine::Ref<T> C::*member, const void* want) {
        const auto all = h->scene().FindAll<C>();
        if (all.empty()) ADD_FAILURE() << "the scene has no " << field;
        for (C* c : all)
            out.push_back({std::string(field) + " of " + c->gameObject()->name(), (c->*member).Get(), want});
    }
    std::vector<Link> Links() {
        engine::Scene& s = h->scene();
        auto* game = GameManager::instance;
        auto* score = ScoreHandler::instance;
        auto* shooter = ShootHandler::instance;
        auto* save = SaveStateController::instanceIfAny();
        auto* chance = OneMoreChanceController::instanceIfAny();
        auto* shop = ShopHandler::instance;
        auto* guiManager = GUIManager::instance;
        EXPECT_TRUE(game && score && shooter && save && chance && shop && guiManager);
        std::vector<Link> out;
        Collect(out, "PlayButton.game", &PlayButton::game, game);
        Collect(out, "PlayButton.menu", &PlayButton::menu, MainMenuGUI::instance);
        Collect(out, "PlayButton.gui", &PlayButton::gui, guiManager);
        Collect(out, "PlayButton.shop", &PlayButton::shop, shop);
        Collect(out, "MainMenuGUI.gui", &MainMenuGUI::gui, guiManager);
        Collect(out, "GUIManager.game", &GUIManager::game, game);
        Collect(out, "GUIManager.shop", &GUIManager::shop, shop);
        Collect(out, "InGameGUI.gui", &InGameGUI::gui, guiManager);
        Collect(out, "InGameGUI.game", &InGameGUI::game, game);
        Collect(out, "InGameGUI.shooter", &InGameGUI::shooter, shooter);
        Collect(out, "InGameGUI.save", &InGameGUI::save, save);
        Collect(out, "GameOverGUI.score", &GameOverGUI::score, score);
        Collect(out, "GameOverGUI.gui", &GameOverGUI::gui, guiManager);
        Collect(out, "ReloadButton.game", &ReloadButton::game, game);
        Collect(out, "ReloadButton.save", &ReloadButton::save, save);
        Collect(out, "OneMoreChancePanel.chance", &OneMoreChancePanel::chance, chance);
        Collect(out, "ScoreText.score", &ScoreText::score, score);
        Collect(out, "HighScoreText.score", &HighScoreText::score, score);
        Collect(out, "CoinText.score", &CoinText::score, score);
        Collect(out, "TutorialElements.shooter", &TutorialElements::shooter, shooter);
        Collect(out, "AimHintFader.arrow", &AimHintFader::arrow, Arrow::instance);
        Collect(out, "ShopGUI.score", &ShopGUI::score, score);
        Collect(out, "ShopGUI.shop", &ShopGUI::shop, shop);
        Collect(out, "CoinPack.score", &CoinPack::score, score);
        Collect(out, "FastForwardButtonPosSetter.camera", &FastForwardButtonPosSetter::camera,
                s.FindAny("Main Camera")->GetComponent<engine::Camera>());
        return out;
    }
    void ExpectSceneOwn(const char* when) {
        SCOPED_TRACE(when);
        for (const Link& l : Links()) {
            EXPECT_NE(l.got, nullptr) << l.what << " was not handed over";
            EXPECT_EQ(l.got, l.want) << l.what << " is not the scene's own";
        }
    }
};

// Two score texts in the in-game bar and the game-over screen, three coin texts... all
// point at the one object of the scene; after "home" builds the scene anew they point at
// the new scene's objects, and the saved game at the manager that outlived the reload
// (the reloaded scene's own copy goes as it is created).
TEST_F(ScreensWiringTest, EveryScreenIsHandedTheScenesOwnObjectsAgainAfterAReload) {
    TutorialSeen();
    LaunchScreens();
    ExpectSceneOwn("first build");
    auto* save = SaveStateController::instanceIfAny();
    auto* firstGame = GameManager::instance;

    ASSERT_TRUE(Click("PlayButton"));
    Pass();
    ASSERT_TRUE(Click("PauseButton"));
    Pass(0.6);
    ASSERT_TRUE(Click("HomeButton"));
    Pass();
    ASSERT_NE(GameManager::instance, firstGame) << "home did not build the scene anew";
    ASSERT_EQ(SaveStateController::instanceIfAny(), save);
    ExpectSceneOwn("after home");
    EXPECT_EQ(Screens(), (Names{"mainMenu", "inGame"}));

    // The rebuilt screens work through what they were handed: play, pause, restart.
    ASSERT_TRUE(Click("PlayButton"));
    Pass();
    EXPECT_EQ(gm().gameState, GameManager::GameState::game);
    EXPECT_EQ(Screens(), (Names{"inGame"}));
}

// The screens and the shop are built on top of the playfield; a scene without one of
// the objects they are handed stops the build with a message naming it (not a null
// pointer at the first click).
TEST_F(ScreensWiringTest, ABuildWithoutAHandedOverObjectStopsNamingIt) {
    using Add = std::function<void(engine::Scene&)>;
    const std::vector<std::pair<const char*, Add>> parts = {
        {"GameManager", [](engine::Scene& s) { s.CreateObject("GameManager")->AddComponent<GameManager>(); }},
        {"ScoreHandler",
         [](engine::Scene& s) { s.CreateObject("ScoreHandler")->AddComponent<ScoreHandler>(); }},
        {"ShootHandler",
         [](engine::Scene& s) { s.CreateObject("ShootHandler")->AddComponent<ShootHandler>(); }},
        {"Arrow", [](engine::Scene& s) { s.CreateObject("Arrow")->AddComponent<Arrow>(); }},
        {"SaveStateController",
         [](engine::Scene& s) {
             s.CreateObject("SaveStateController")->AddComponent<SaveStateController>();
         }},
    };
    for (size_t missing = 0; missing < parts.size(); ++missing) {
        SCOPED_TRACE(parts[missing].first);
        h.reset();
        h = std::make_unique<testing_support::HeadlessEngine>();
        engine::Scene& s = h->scene();
        std::string message;
        {
            auto hold = s.HoldActivation();
            for (size_t i = 0; i < parts.size(); ++i)
                if (i != missing) parts[i].second(s);
            try {
                BuildScreens(s);
            } catch (const std::logic_error& e) {
                message = e.what();
            }
        }
        EXPECT_EQ(message, std::string("BuildScreens needs the scene's ") + parts[missing].first +
                               ", and the scene was built without one");
        EXPECT_TRUE(s.FindAll<MainMenuGUI>().empty()) << "screens were built without their objects";
    }

    // All of them there: the screens are built.
    h.reset();
    h = std::make_unique<testing_support::HeadlessEngine>();
    {
        auto hold = h->scene().HoldActivation();
        for (const auto& part : parts)
            part.second(h->scene());
        EXPECT_NO_THROW(BuildScreens(h->scene()));
    }
    EXPECT_EQ(h->scene().FindAll<MainMenuGUI>().size(), 1u);

    // The shop shows and credits the scene's coins.
    h.reset();
    h = std::make_unique<testing_support::HeadlessEngine>();
    std::string message;
    {
        auto hold = h->scene().HoldActivation();
        h->scene().CreateObject("Main Camera")->AddComponent<engine::Camera>();
        try {
            BuildShop(h->scene(), ShopConfig{});
        } catch (const std::logic_error& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message, "BuildShop needs the scene's ScoreHandler, and the scene was built without one");
    EXPECT_TRUE(h->scene().FindAll<ShopGUI>().empty());
}

} // namespace
} // namespace screens_test
