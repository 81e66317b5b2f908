#pragma once
// Pointer input for the canvases. ProcessPointer() runs once a frame, called by the
// engine right after input is sampled and before physics and every component hook:
// it hit-tests the topmost raycast target under the primary pointer (canvases front
// to back, then reverse hierarchy order, skipping subtrees whose CanvasGroup does not
// block raycasts) and delivers press, release and click to buttons. Game code that
// reads the pointer in OnFrame therefore sees this frame's UI state.
//
// The UI works without an EventSystem object; one in the scene carries the settings
// (the drag threshold), and `current()` is the first enabled one. Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

class Button;
class Graphic;

class EventSystem : public ComponentT<EventSystem> {
  public:
    static constexpr int DEFAULT_DRAG_THRESHOLD = 10;
    // Pixels the pointer must travel from its press before the press counts as a drag.
    int dragThreshold = DEFAULT_DRAG_THRESHOLD;

    // The first enabled event system on an active object, or nullptr.
    static EventSystem* current();
    // current()'s threshold, or the default without one.
    static int CurrentDragThreshold();

    // Once per frame (later calls in the same frame do nothing). Engine frame phase 1.
    static void ProcessPointer();
    // The primary pointer is over a raycast target, as of this frame's processing (a
    // fresh hit test when the frame has not been processed yet). Hover counts too, so
    // a mouse over a button reports true without a press.
    static bool IsPointerOverUI();
    // The pointer is held and has moved more than the drag threshold since its press.
    static bool IsDragging();
    // The button the held pointer pressed, or nullptr.
    static Button* PressedButton();
    // The button this frame's hit went to (it may be non-interactable), or nullptr.
    static Button* HoveredButton();
    // Topmost raycast target under a screen point (pixels, top left), or nullptr.
    static Graphic* RaycastAt(Vector2 screenPoint);
    // The button a hit at this screen point goes to (it may be non-interactable), or nullptr.
    static Button* ButtonAt(Vector2 screenPoint);

    // For automation: the topmost enabled button on an active object named `name` that
    // is interactable, visible (group alpha > 0, non-empty rectangle on a drawn
    // canvas). nullptr when none.
    static Button* FindActiveButton(std::string_view name);
    // Names of the visible, interactable buttons, back to front, each once.
    static std::vector<std::string> VisibleButtonNames();
    // Such buttons all at once (one walk of the canvases): for each object that has
    // one, back to front, its first; FindOffered picks from them what
    // FindActiveButton would.
    struct OfferedButton {
        const SceneObject* object;
        Button* button;
    };
    static std::vector<OfferedButton> OfferedButtons();
    static Button* FindOffered(const std::vector<OfferedButton>& offered, std::string_view name);

    void OnEnable() override;
    void OnDisable() override;
};

// The engine's per-frame entry point (Engine::RunFrame, right after Input::Sample()).
inline void ProcessPointer() {
    EventSystem::ProcessPointer();
}

} // namespace engine::ui
