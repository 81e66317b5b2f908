#pragma once
// Shows and hides a screen's scene object with the screen's motion: a screen that
// carries a GUICanvas plays its appear effects when shown and its disappear effects
// before it is hidden; any other object is switched at once. While the game is frozen
// (time scale 0) a hide is immediate, since game-time motion could not run. Main
// thread only; callable from button callbacks.
namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts::GUIScripts {

class ScreenTransition {
  public:
    // Nothing for a null screen; showing a screen that is already shown replays nothing.
    static void Show(engine::SceneObject* screen);
    static void Hide(engine::SceneObject* screen);
    // Active and not on its way out.
    static bool IsShown(const engine::SceneObject* screen);
};

} // namespace Zentrix::Scripts::GUIScripts
