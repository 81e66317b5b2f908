/*
 * Finds the component that carries an element's opacity anew on each call; Get and Set test
 * CanvasGroup before Graphic, so a value is written back where it was read.
 */
#include "ui/effects/ElementOpacity.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Zentrix::Scripts::GUIEffects {

float ElementOpacity::Get(const engine::SceneObject* object) {
    if (!object) return 1;
    if (auto* group = object->GetComponent<engine::ui::CanvasGroup>()) return group->alpha;
    if (auto* graphic = object->GetComponent<engine::ui::Graphic>()) return graphic->alpha();
    return 1;
}

void ElementOpacity::Set(engine::SceneObject* object, float alpha) {
    if (!object) return;
    // Returning here leaves the Graphic's own alpha alone; fading both to 0.5 would show the
    // element at 0.25.
    if (auto* group = object->GetComponent<engine::ui::CanvasGroup>()) {
        group->alpha = alpha;
        return;
    }
    if (auto* graphic = object->GetComponent<engine::ui::Graphic>()) graphic->SetAlpha(alpha);
}

} // namespace Zentrix::Scripts::GUIEffects
