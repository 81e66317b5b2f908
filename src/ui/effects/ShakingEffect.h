#pragma once
// Stand-alone jitter: while enabled, every shakingVelocity game seconds the element
// jumps to its enabled-time anchored position plus the x and y of a random point in
// the unit sphere times shakingPower (so the offset never exceeds shakingPower).
// Frozen at time scale 0; disabling puts the element back in place. The random
// sequence is seeded from the engine's seed, so headless runs repeat.
#include "engine/Math.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"
#include "ui/effects/EffectSupport.h"

#include <random>

namespace Zentrix::Scripts::GUIEffects {

class ShakingEffect : public engine::ComponentT<ShakingEffect> {
  public:
    // Largest offset, canvas units.
    float shakingPower = 6;
    // Game seconds between jolts.
    float shakingVelocity = 0.05f;
    // The anchored position taken when enabled.
    engine::Vector2 originalPosition{};

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Task Shake();
    engine::Vector3 InsideUnitSphere();
    NotCopied<engine::TaskHandle> _task;
    NotCopied<std::mt19937> _rng;
};

} // namespace Zentrix::Scripts::GUIEffects
