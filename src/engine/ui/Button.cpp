/*
 * Lists the enabled buttons and works out a button's state and tint on demand from its own flags,
 * the canvas groups above it and the EventSystem's pressed and hovered buttons, so no pressed
 * state is stored here.
 */
#include "engine/ui/Button.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSpace.h"

#include <algorithm>

namespace engine::ui {

namespace {
std::vector<Button*>& Live() {
    static std::vector<Button*> live;
    return live;
}
} // namespace

const std::vector<Button*>& Button::LiveButtons() {
    return Live();
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::StateOf(*gameObject()).interactable;
}

// False while the press is held with the pointer off the button, though the press itself goes on.
bool Button::isPressed() const {
    return EventSystem::PressedButton() == this && EventSystem::HoveredButton() == this;
}

Graphic* Button::ResolvedTargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

Color Button::CurrentTint() const {
    if (transition == Transition::none) return Color::White();
    // Tested before the press, so a button disabled while held shows the disabled colour.
    if (!IsInteractable()) return disabledColor;
    if (isPressed()) return pressedColor;
    return normalColor;
}

Vector2 Button::screenCenter() const {
    if (!gameObject()) return {};
    UiSpace s = SpaceOf(*gameObject());
    return s.CanvasToScreen(s.toCanvas.Apply(s.rect.Center()));
}

void Button::OnEnable() {
    auto& live = Live();
    // The search keeps a repeated enable from listing the button twice.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void Button::OnDisable() {
    std::erase(Live(), this);
}

void Button::OnCloned(const CloneMap& map) {
    targetGraphic = map.Map(targetGraphic);
}

} // namespace engine::ui
