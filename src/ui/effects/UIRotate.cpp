/*
 * Scales each frame's turn by its delta time, so the frame rate does not change the turning rate.
 */
#include "ui/effects/UIRotate.h"

#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

namespace Zentrix::Scripts::GUIEffects {

void UIRotate::OnFrame() {
    transform().SetLocalRotation(transform().localRotation() + speed * engine::Time::deltaTime());
}

} // namespace Zentrix::Scripts::GUIEffects
