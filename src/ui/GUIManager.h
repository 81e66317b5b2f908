#pragma once
// Shows and hides the game's screens. Until the screens are built it holds the
// tutorial hook and the optional screen objects a scene gives it, and remembers
// whether the game-over screen is meant to be up. One per scene; main thread only.
#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts::GUIScripts {

class TutorialGUI;

class GUIManager : public engine::ComponentT<GUIManager> {
  public:
    // The scene's manager; set on creation, cleared when it goes.
    static inline GUIManager* instance = nullptr;

    engine::Ref<TutorialGUI> tutorialGUI;
    // Screen objects, when the scene has them.
    engine::Ref<engine::SceneObject> gameOverGUI;
    engine::Ref<engine::SceneObject> inGameGUI;

    void ShowGameOverGUI();
    void HideGameOverGUI();
    void ToggleInGameGUI(bool show);
    // Whether the game-over screen was last shown (and not hidden since).
    bool isGameOverGUIShown() const { return _gameOverShown; }

    void OnCreate() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    bool _gameOverShown = false;
};

} // namespace Zentrix::Scripts::GUIScripts
