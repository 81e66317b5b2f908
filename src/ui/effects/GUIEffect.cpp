/*
 * Offers two ways to run an effect: the base startEffect() is a task that lasts as long as
 * effect(), while StartExecuting() raises a flag that makes OnFrame() call EffectUpdate().
 * OnDisable() clears that flag, so a per-frame run does not resume by itself when the object is
 * enabled again.
 */
#include "ui/effects/GUIEffect.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Zentrix::Scripts::GUIEffects {

void GUIEffect::OnStart() {
    SetRect(getRect());
}

void GUIEffect::Initialize() {
    SetRect(getRect());
}

engine::Task GUIEffect::startEffect() {
    co_await engine::Wait(secondsToWaitToStart);
    co_await effect();
}

void GUIEffect::reset() {
    SetIsExecuting(false);
    SetIsFinished(false);
}

engine::Task GUIEffect::effect() {
    co_await engine::NextFrame();
}

engine::ui::RectTransform* GUIEffect::getRect() const {
    return GetComponent<engine::ui::RectTransform>();
}

void GUIEffect::OnFrame() {
    if (isExecuting()) EffectUpdate();
}

void GUIEffect::OnDisable() {
    SetIsExecuting(false);
}

void GUIEffect::OnCloned(const engine::CloneMap& map) {
    startAfterThisEffect = map.Map(startAfterThisEffect);
    _rect = map.Map(_rect);
}

// The task ends after one frame while the animation goes on, so a caller that awaits it does not
// wait for the effect to complete.
engine::Task GUIEffect::StartExecuting() {
    SetIsExecuting(true);
    SetIsFinished(false);
    co_await engine::NextFrame();
}

void GUIEffect::Finish() {
    SetIsExecuting(false);
    SetIsFinished(true);
}

} // namespace Zentrix::Scripts::GUIEffects
