#pragma once
// The restart and home buttons of the pause and game-over screens. Restart begins a
// new game in the same scene and closes `_panelGui`; home deletes the saved game and
// builds the scene anew (its screens come back in their first state, persistent
// managers stay). Both leave the game running (time scale 1), except that a tutorial
// the new game opens keeps it frozen. Main thread only.
#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {
class GameManager;
class SaveStateController;
} // namespace Zentrix::Scripts

namespace Zentrix::Scripts::GUIScripts {

class ReloadButton : public engine::ComponentT<ReloadButton> {
  public:
    // The screen the button sits on, closed by a restart.
    engine::Ref<engine::SceneObject> _panelGui;
    // Handed over by the screens' builder: the game a restart starts again and the
    // saved game that home forgets.
    engine::Ref<GameManager> game;
    engine::Ref<SaveStateController> save;

    void OnClick();
    void OnClickHome();

    void OnCloned(const engine::CloneMap& map) override;
};

} // namespace Zentrix::Scripts::GUIScripts
