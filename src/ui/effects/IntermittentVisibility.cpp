/*
 * Blinks with one endless task that lives from enable to disable. OnDisable() has to stop it
 * before restoring the opacity.
 */
#include "ui/effects/IntermittentVisibility.h"

#include "ui/effects/ElementOpacity.h"

namespace Zentrix::Scripts::GUIEffects {

void IntermittentVisibility::OnCreate() {
    originalAlpha = ElementOpacity::Get(gameObject());
}

void IntermittentVisibility::OnEnable() {
    *_task = StartTask(Blink());
}

void IntermittentVisibility::OnDisable() {
    StopTask(*_task);
    *_task = 0;
    // Re-enabling starts with the visible phase, so it must start visible.
    ElementOpacity::Set(gameObject(), originalAlpha);
}

engine::Task IntermittentVisibility::Blink() {
    // With the defaults a cycle lasts 1 s: shown from 0 to 0.6 s, hidden from 0.6 to 1 s.
    for (;;) {
        co_await engine::Wait(visibleDuration);
        ElementOpacity::Set(gameObject(), 0);
        co_await engine::Wait(hiddenDuration);
        ElementOpacity::Set(gameObject(), originalAlpha);
    }
}

} // namespace Zentrix::Scripts::GUIEffects
