/*
 * Lowers the opacity a step per frame until it is 0. Only reset() restores the original alpha;
 * startEffect() does not, so a run begins at whatever opacity the element has then.
 */
#include "ui/effects/FadeOut.h"

#include "engine/Math.h"
#include "engine/time/Time.h"
#include "ui/effects/ElementOpacity.h"

namespace Zentrix::Scripts::GUIEffects {

void FadeOut::OnCreate() {
    originalAlpha = ElementOpacity::Get(gameObject());
}

void FadeOut::OnStart() {
    GUIEffect::OnStart();
    reset();
}

void FadeOut::reset() {
    GUIEffect::reset();
    ElementOpacity::Set(gameObject(), originalAlpha);
}

engine::Task FadeOut::startEffect() {
    return StartExecuting();
}

void FadeOut::EffectUpdate() {
    float a = engine::math::MoveTowards(ElementOpacity::Get(gameObject()), 0,
                                        animationVelocity * engine::Time::deltaTime());
    ElementOpacity::Set(gameObject(), a);
    // An element that is already at 0 ends its run on the first update.
    if (a == 0) SetIsExecuting(false);
}

} // namespace Zentrix::Scripts::GUIEffects
