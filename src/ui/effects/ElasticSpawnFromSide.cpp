/*
 * Brings an element in from startPoint in two phases: a pull that weakens as the elastic point
 * nears, then a release that accelerates to finalPosition. Initialize must run before effect,
 * since the pull is scaled by the distance measured there.
 */
#include "ui/effects/ElasticSpawnFromSide.h"

#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "ui/effects/EffectSupport.h"

namespace Zentrix::Scripts::GUIEffects {

void ElasticSpawnFromSide::Initialize() {
    SetRect(getRect());
    if (auto* rt = rect()) rt->anchoredPosition = startPoint;
    distanceToCover = engine::Vector2::Distance(startPoint, pointToReachWhenResistanceEqualPower);
}

engine::Task ElasticSpawnFromSide::effect() {
    auto pull = [this]() -> float {
        auto* rt = rect();
        // No distance means no pull, which also avoids dividing by zero.
        if (!rt || distanceToCover <= 0) return 0;
        return engine::Vector2::Distance(rt->anchoredPosition, pointToReachWhenResistanceEqualPower) *
               elasticPower / distanceToCover;
    };
    float power = pull();
    // With elasticPower 100 the pull ends once power is 20.5 or less, as that rounds to 20, about
    // a fifth of the way out.
    while (RoundHalfEven(power) > elasticPower / 100 * 20) {
        auto* rt = rect();
        if (!rt) co_return;
        power = pull();
        rt->anchoredPosition = MoveTowards(rt->anchoredPosition, pointToReachWhenResistanceEqualPower,
                                           power * engine::Time::deltaTime() * 25);
        co_await engine::EndOfFrame();
    }
    power = 0;
    for (;;) {
        auto* rt = rect();
        if (!rt) co_return;
        const float dt = engine::Time::deltaTime();
        // The release step is a distance per frame; a frozen clock must not move it.
        if (dt > 0) {
            // With returningPower 60 and frames of 0.02 seconds the steps are 1.2, 2.4, 3.6.
            power += returningPower * dt;
            rt->anchoredPosition = MoveTowards(rt->anchoredPosition, finalPosition, power);
        }
        const bool arrived = (rt->anchoredPosition - finalPosition).SqrMagnitude() < 1e-10f;
        co_await engine::NextFrame();
        if (arrived) co_return;
    }
}

} // namespace Zentrix::Scripts::GUIEffects
