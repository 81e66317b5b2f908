/*
 * Clears the peak flag at each start and on each return to the final size, so the inherited motion
 * grows toward the peak again.
 */
#include "ui/effects/Pulsate.h"

#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts::GUIEffects {

void Pulsate::OnCreate() {
    Enlarge::OnCreate();
    originalSize = transform().localScale();
}

void Pulsate::OnEnable() {
    GUIEffect::OnStart();
    SetIsFinished(true);
}

engine::Task Pulsate::startEffect() {
    reachedMaxDilatation = false;
    return StartExecuting();
}

void Pulsate::OnReturnedToFinalSize() {
    reachedMaxDilatation = false;
}

} // namespace Zentrix::Scripts::GUIEffects
