#pragma once
// A pressable control. The EventSystem delivers, for a press that starts over it:
// onPress at once, onRelease when the pointer goes up (anywhere), then onClick if the
// pointer went up over this same button while it is interactable. Callbacks run on
// the main thread at the start of the frame (before any component's OnFrame) and may
// show, hide, create or destroy objects. The button's hit area is every raycast
// target graphic on its object and below it (up to a deeper button).
#include "engine/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiEvent.h"

#include <vector>

namespace engine::ui {

class Graphic;

class Button : public ComponentT<Button> {
  public:
    enum class Transition { none, colorTint };

    bool interactable = true;
    // colorTint multiplies the target graphic's colour by the state's colour.
    Transition transition = Transition::colorTint;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // The graphic that shows the state; empty means the first graphic on this object.
    Ref<Graphic> targetGraphic;

    UiEvent onClick;
    UiEvent onPress;
    UiEvent onRelease;

    // Own flag, active and enabled, and every CanvasGroup above interactable.
    bool IsInteractable() const;
    // Pressed and the pointer still over it (the pressed look).
    bool isPressed() const;
    Graphic* ResolvedTargetGraphic() const;
    // The tint the target graphic is drawn with now.
    Color CurrentTint() const;
    // Centre of the button's rectangle in screen pixels (top left).
    Vector2 screenCenter() const;

    // Enabled buttons on active objects. The pointers live for this call.
    static const std::vector<Button*>& LiveButtons();

    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;
};

} // namespace engine::ui
