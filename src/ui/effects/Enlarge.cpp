/*
 * Animates the local scale in two straight legs, first to finalSize plus the overshoot and then
 * back to finalSize, with reachedMaxDilatation choosing the leg. OnCreate must read the scale
 * before OnEnable sets it to zero, or the element would settle at nothing.
 */
#include "ui/effects/Enlarge.h"

#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "ui/effects/EffectSupport.h"

namespace Zentrix::Scripts::GUIEffects {

void Enlarge::OnCreate() {
    finalSize = transform().localScale();
}

void Enlarge::OnEnable() {
    transform().SetLocalScale({0, 0, 0});
}

engine::Task Enlarge::startEffect() {
    transform().SetLocalScale({0, 0, 0});
    reachedMaxDilatation = false;
    co_await StartExecuting();
}

void Enlarge::EffectUpdate() {
    engine::Vector3 s = transform().localScale();
    const float step = enlargmentVelocity * engine::Time::deltaTime();
    if (!reachedMaxDilatation) {
        // With the defaults the first leg is 1.15 * sqrt(2) = 1.63 long and takes about 0.20 s at
        // velocity 8; the way back is 0.21 long and takes about 0.03 s.
        engine::Vector2 target{finalSize.x + maxDilatationOffset, finalSize.y + maxDilatationOffset};
        engine::Vector2 next = MoveTowards(engine::Vector2{s.x, s.y}, target, step);
        transform().SetLocalScale({next.x, next.y, 0});
        if (next.x == target.x) reachedMaxDilatation = true;
    } else {
        engine::Vector2 target{finalSize.x, finalSize.y};
        engine::Vector2 next = MoveTowards(engine::Vector2{s.x, s.y}, target, step);
        transform().SetLocalScale({next.x, next.y, 0});
        if (next.x == target.x) OnReturnedToFinalSize();
    }
}

void Enlarge::OnReturnedToFinalSize() {
    Finish();
}

} // namespace Zentrix::Scripts::GUIEffects
