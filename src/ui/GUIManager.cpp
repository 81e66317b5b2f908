/*
 * Shows and hides a scene's screens in answer to play events, shop events and direct calls.
 * OnCreate subscribes handlers that act only while this object is the scene's current `instance`.
 * Handlers and public methods then work through ScreenTransition, a screen's own Activate or
 * Deactivate, or a plain SetActive. The subscriptions capture `this`, so OnDestroy clears them.
 */
#include "ui/GUIManager.h"

#include "engine/Log.h"
#include "engine/scene/SceneObject.h"
#include "game/progress/ShopEvents.h"
#include "game/progress/ShopHandler.h"
#include "game/session/GameManager.h"
#include "game/session/PlayEvents.h"
#include "ui/MainMenuGUI.h"
#include "ui/TutorialGUI.h"
#include "ui/screens/GameOverGUI.h"
#include "ui/screens/InGameGUI.h"
#include "ui/screens/PauseGUI.h"
#include "ui/screens/ScreenTransition.h"

namespace Zentrix::Scripts::GUIScripts {

void GUIManager::OnCreate() {
    SceneInstance::OnCreate();
    _playEvents.Add(PlayEvents::onSavedGameRestoring, [this] {
        if (instance != this) return;
        // Switched off directly, without the ScreenTransition that ShowMainMenuGUI uses to bring
        // the menu up.
        if (mainMenuGUI) mainMenuGUI->gameObject()->SetActive(false);
        ToggleInGameGUI(true);
    });
    _playEvents.Add(PlayEvents::onGameStarted, [this] {
        if (instance == this && tutorialGUI) tutorialGUI->ShowIfNeverAppeared();
    });
    _playEvents.Add(PlayEvents::onOneMoreChanceOffered, [this] {
        if (instance == this) HideGameOverGUI();
    });
    _playEvents.Add(PlayEvents::onGameLost, [this] {
        if (instance == this) ShowGameOverGUI();
    });
    _playEvents.Add(ShopEvents::onShopOpened, [this] {
        if (instance == this) ScreenTransition::Show(shopGUI.Get());
    });
    _playEvents.Add(ShopEvents::onShopClosed, [this] {
        if (instance == this) ScreenTransition::Hide(shopGUI.Get());
    });
}

void GUIManager::OnDestroy() {
    SceneInstance::OnDestroy();
    _playEvents.Clear();
}

void GUIManager::OnCloned(const engine::CloneMap& map) {
    // Every reference goes through the clone map, so a new screen field needs its own line here.
    tutorialGUI = map.Map(tutorialGUI);
    pauseGUI = map.Map(pauseGUI);
    shopGUI = map.Map(shopGUI);
    gameOverGUI = map.Map(gameOverGUI);
    mainMenuGUI = map.Map(mainMenuGUI);
    inGameGUI = map.Map(inGameGUI);
    game = map.Map(game);
    shop = map.Map(shop);
}

void GUIManager::ShowGameOverGUI() {
    _gameOverShown = true;
    if (gameOverGUI) ScreenTransition::Show(gameOverGUI->gameObject());
}

void GUIManager::HideGameOverGUI() {
    _gameOverShown = false;
    if (gameOverGUI) ScreenTransition::Hide(gameOverGUI->gameObject());
}

bool GUIManager::isGameOverGUIShown() const {
    // With a screen configured, the transition's own state decides, not the last call made here;
    // the flag answers only when there is no screen.
    return gameOverGUI ? ScreenTransition::IsShown(gameOverGUI->gameObject()) : _gameOverShown;
}

void GUIManager::ShowTutorialGUI() {
    if (tutorialGUI) tutorialGUI->Activate();
}

void GUIManager::HideTutorialGUI() {
    if (tutorialGUI) tutorialGUI->Deactivate();
}

void GUIManager::ShowPauseGUI() {
    if (pauseGUI) pauseGUI->Activate();
}

void GUIManager::HidePauseGUI() {
    if (pauseGUI) pauseGUI->Deactivate();
}

void GUIManager::ToggleInGameGUI(bool show) {
    if (!inGameGUI) return;
    if (show)
        ScreenTransition::Show(inGameGUI->gameObject());
    else
        ScreenTransition::Hide(inGameGUI->gameObject());
}

void GUIManager::ShowShopGUI() {
    // A handler takes precedence: after Activate this returns and leaves the shop screen to it.
    // The direct Show below serves scenes that have only the screen.
    if (shop) {
        shop->Activate();
        return;
    }
    if (!shopGUI) {
        engine::LogWarning("GUIManager: there is no shop to show");
        return;
    }
    ScreenTransition::Show(shopGUI.Get());
}

void GUIManager::ShowMainMenuGUI() {
    if (game) game->gameState = GameManager::GameState::menu;
    if (mainMenuGUI) ScreenTransition::Show(mainMenuGUI->gameObject());
    // Also undoes the ToggleInGameGUI(false) that MainMenuGUI makes when its shop button is
    // clicked.
    ToggleInGameGUI(true);
}

} // namespace Zentrix::Scripts::GUIScripts
