#pragma once
// The in-game screen: score, best score and coins, and the pause, tutorial and undo
// buttons. The undo button is offered only when the remote switch "show_undo_button"
// allows it, no volley is running or ending, the game is being played, a rewarded
// video is ready and a previous turn is held; it undoes the last turn after the
// video. The pause and tutorial buttons and the score show while a game is being played. One per
// scene; main thread only.
#include "core/SceneInstance.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {
class Button;
}

namespace Zentrix::Scripts {
class GameManager;
class SaveStateController;
class ShootHandler;
} // namespace Zentrix::Scripts

namespace Zentrix::Scripts::GUIScripts {

class GUIManager;

class InGameGUI : public SceneInstance<InGameGUI> {
  public:
    static constexpr const char* KEY_SHOW_UNDO_BUTTON = "show_undo_button";
    // Seconds of game time before the undo button follows the game every frame.
    static constexpr float REFRESH_AFTER = 0.3f;
    // Seconds of game time between two looks for the remote values.
    static constexpr float REMOTE_POLL_SECONDS = 0.5f;

    engine::Ref<engine::ui::Button> _btnUndo;
    // Handed over by the screens' builder: the screen manager (pause and tutorial), the
    // game and the shooter (whether the undo may be offered) and the saved turns.
    engine::Ref<GUIManager> gui;
    engine::Ref<GameManager> game;
    engine::Ref<ShootHandler> shooter;
    engine::Ref<SaveStateController> save;
    // From the remote switch once the remote values are in.
    bool isButtonUndoAllowed = false;
    // Game seconds since the first frame.
    float timer = 0;

    // Reads the remote switch when the remote values are in, else looks again in 0.5 s.
    void SetButtonUndo();
    // Shows the undo button exactly when it may be offered.
    void _Refresh();
    // The undo button: a rewarded video, then the previous turn when it was earned.
    void Undo();
    void _UndoHandler(bool isRewarded);
    void OnPauseButtonClick();
    // The P key: opens the pause screen during play, closes it when it is open (the
    // Escape key stays the device's back key).
    void OnPauseKey();
    void OnTutorialButtonClick();

    void OnStart() override;
    void OnFrame() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    bool IsPlaying() const;
};

} // namespace Zentrix::Scripts::GUIScripts
