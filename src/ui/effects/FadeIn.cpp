/*
 * Moves the opacity a step per frame toward the alpha captured in OnCreate, which has to run
 * before OnEnable hides the element, or the fade would end at 0.
 */
#include "ui/effects/FadeIn.h"

#include "engine/time/Time.h"
#include "ui/effects/ElementOpacity.h"

#include "engine/Math.h"

namespace Zentrix::Scripts::GUIEffects {

void FadeIn::OnCreate() {
    originalAlpha = ElementOpacity::Get(gameObject());
}

void FadeIn::OnEnable() {
    ElementOpacity::Set(gameObject(), 0);
}

void FadeIn::OnStart() {
    GUIEffect::OnStart();
    reset();
}

void FadeIn::reset() {
    GUIEffect::reset();
    ElementOpacity::Set(gameObject(), 0);
}

engine::Task FadeIn::startEffect() {
    return StartExecuting();
}

void FadeIn::EffectUpdate() {
    // A 0.02 s frame gives a step of 0.06, so a fade to 1 takes 17 updates; the last one must land
    // exactly on the target for the equality below to hold.
    float a = engine::math::MoveTowards(ElementOpacity::Get(gameObject()), originalAlpha,
                                        animationVelocity * engine::Time::deltaTime());
    ElementOpacity::Set(gameObject(), a);
    if (a == originalAlpha) SetIsExecuting(false);
}

} // namespace Zentrix::Scripts::GUIEffects
