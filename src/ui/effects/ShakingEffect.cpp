/*
 * Runs an endless task while enabled that offsets the element from a position captured on enable.
 * That position is stored before the task starts, and each jolt is computed from it rather than
 * from the previous jolt, so offsets do not add up.
 */
#include "ui/effects/ShakingEffect.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Zentrix::Scripts::GUIEffects {

void ShakingEffect::OnCreate() {
    static uint32_t instances = 0;
    const uint64_t seed = engine::Engine::Current() ? engine::Engine::Current()->seed() : 1;
    // The instance count is mixed in so that shakers under the same engine seed get different
    // sequences.
    _rng->seed(static_cast<uint32_t>(seed * 2654435761u) ^ (0x5A17u + ++instances));
}

void ShakingEffect::OnEnable() {
    if (auto* rt = GetComponent<engine::ui::RectTransform>()) originalPosition = rt->anchoredPosition;
    *_task = StartTask(Shake());
}

void ShakingEffect::OnDisable() {
    StopTask(*_task);
    *_task = 0;
    // The next enable takes the position again; leaving an offset would make it drift.
    if (auto* rt = GetComponent<engine::ui::RectTransform>()) rt->anchoredPosition = originalPosition;
}

engine::Vector3 ShakingEffect::InsideUnitSphere() {
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    // Draws from the enclosing cube until a point falls inside the sphere; about half do, so two
    // tries are typical.
    for (;;) {
        engine::Vector3 p{d(*_rng), d(*_rng), d(*_rng)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

engine::Task ShakingEffect::Shake() {
    for (;;) {
        engine::Vector3 p = InsideUnitSphere();
        if (auto* rt = GetComponent<engine::ui::RectTransform>())
            rt->anchoredPosition = originalPosition + engine::Vector2{p.x, p.y} * shakingPower;
        co_await engine::Wait(shakingVelocity);
    }
}

} // namespace Zentrix::Scripts::GUIEffects
