#pragma once
// The program's game scene in a headless engine (any screen size), over the game
// fixture's preference store and test-controlled ads, run until the screens appeared.
#include "game/GameFixture.h"

#include "app/ScreensBuilder.h"
#include "core/ZentrixPlayerPrefsManager.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Ui.h"
#include "game/progress/ShopHandler.h"
#include "game/session/OneMoreChanceController.h"
#include "ui/GUIManager.h"
#include "ui/MainMenuGUI.h"
#include "ui/TutorialGUI.h"
#include "ui/fitting/ScreenScaler.h"
#include "ui/screens/GameOverGUI.h"
#include "ui/screens/InGameGUI.h"
#include "ui/screens/PauseGUI.h"
#include "ui/screens/ScreensReport.h"

#include <string>
#include <vector>

namespace screens_test {

using namespace game_test;
using namespace Zentrix::Scripts;
using namespace Zentrix::Scripts::GUIScripts;
using Names = std::vector<std::string>;

inline constexpr const char* SCENE = "ScreensTestGame";

class ScreensFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The program's own game scene, whole: screens, shop and screen fitting included.
        engine::Scene::RegisterScene(SCENE, [](engine::Scene& s) { BuildGameScene(s, GameSceneConfig{}); });
        engine::Time::SetTimeScale(1);
    }
    void TearDown() override {
        GameFixture::TearDown();
        engine::Time::SetTimeScale(1);
    }

    // A fresh engine with the game scene and its screens, run until the first screens
    // have appeared.
    void LaunchScreens(engine::EngineConfig cfg = {}) {
        h.reset();
        GameBounds::ResetWorldPos();
        h = std::make_unique<testing_support::HeadlessEngine>(cfg);
        // As the program does: pausing and quitting write the preference store.
        h->engine.onFlush = [this] { store->Save(); };
        ASSERT_TRUE(h->scene().LoadSceneNow(SCENE));
        h->Frames(1);
        // The game scene alone has no launch: the analytics its remote values brought
        // into being start as the launch starts them.
        Shell::StartAnalytics();
        h->Frames(41);
    }
    // Marks the tutorial as seen, so that a first game goes straight to play.
    void TutorialSeen() { Zentrix::Scripts::PlayerPrefsManager::SetInt("TUTORIALSHOWN", 1); }

    GUIManager& gui() { return *GUIManager::instance; }
    Names Screens() { return ScreensReport::VisibleScreens(); }
    bool Offered(const char* button) { return engine::ui::EventSystem::FindActiveButton(button) != nullptr; }
    // Presses and releases at the centre of the named button through the input path.
    bool Click(const char* button) {
        auto* b = engine::ui::EventSystem::FindActiveButton(button);
        if (!b) return false;
        h->Tap(b->screenCenter());
        return true;
    }
    void Key(engine::Key key) {
        engine::Input::Push({engine::InputEvent::Type::keyDown, {}, key});
        h->Frames(1);
        engine::Input::Push({engine::InputEvent::Type::keyUp, {}, key});
        h->Frames(1);
    }
    // Lets the screens' motion settle.
    void Pass(double seconds = 1.0) { h->Seconds(seconds); }
};

} // namespace screens_test
