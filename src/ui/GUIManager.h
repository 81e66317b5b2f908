#pragma once
// Holds the game's screens and shows or hides them. One per scene (not persistent);
// main thread only; every operation may be called from button callbacks and from
// the game's own frame hooks.
#include "core/SceneInstance.h"
#include "game/session/GameEvent.h"

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {
class GameManager;
class ShopHandler;
} // namespace Zentrix::Scripts

namespace Zentrix::Scripts::GUIScripts {

class GameOverGUI;
class InGameGUI;
class MainMenuGUI;
class PauseGUI;
class TutorialGUI;

class GUIManager : public SceneInstance<GUIManager> {
  public:
    // Scene-configured screens; any of them may be missing (the operation then does
    // nothing for it).
    engine::Ref<TutorialGUI> tutorialGUI;
    engine::Ref<PauseGUI> pauseGUI;
    // The shop screen's object; the shop handler shows and hides it.
    engine::Ref<engine::SceneObject> shopGUI;
    engine::Ref<GameOverGUI> gameOverGUI;
    engine::Ref<MainMenuGUI> mainMenuGUI;
    engine::Ref<InGameGUI> inGameGUI;
    // Handed over by the scene's builder: the game whose state the main menu sets, and
    // the shop handler that opens the shop (without one, the shop screen is shown as it is).
    engine::Ref<GameManager> game;
    engine::Ref<ShopHandler> shop;

    void ShowGameOverGUI();
    void HideGameOverGUI();
    void ShowTutorialGUI();
    void HideTutorialGUI();
    void ShowPauseGUI();
    void HidePauseGUI();
    void ToggleInGameGUI(bool show);
    // Opens the shop through the shop handler.
    void ShowShopGUI();
    // State `menu`, the main menu shown, then the in-game screen shown.
    void ShowMainMenuGUI();
    // Whether the game-over screen is up: shown and not on its way out (without a
    // screen: whether it was last shown and not hidden since).
    bool isGameOverGUIShown() const;

    // Subscribes to the play events (a restored game hides the main menu and shows
    // the in-game screen).
    void OnCreate() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    bool _gameOverShown = false;
    EventSubscriptions _playEvents;
};

} // namespace Zentrix::Scripts::GUIScripts
