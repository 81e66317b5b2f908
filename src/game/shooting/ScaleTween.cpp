/*
 * Moves a scale in a straight line towards its target, ScaleStep doing the arithmetic and
 * ScaleTowards repeating it each frame. The last step returns the target exactly, so the next pass
 * ends the task.
 */
#include "game/shooting/ScaleTween.h"

#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace Zentrix::Scripts {

engine::Vector2 ScaleStep(engine::Vector2 from, engine::Vector2 target, float maxDelta) {
    const engine::Vector2 d = target - from;
    const float m = d.Magnitude();
    // From (0, 0) to (3, 4) with a maxDelta of 1 the distance is 5 and the result (0.6, 0.8).
    if (m <= maxDelta || m == 0) return target;
    return from + d * (maxDelta / m);
}

engine::Task ScaleTowards(engine::Transform& t, engine::Vector2 target, float velocity) {
    for (;;) {
        const engine::Vector3 s = t.localScale();
        const engine::Vector2 now{s.x, s.y};
        if ((now - target).SqrMagnitude() < 1e-10f) co_return;
        const engine::Vector2 next = ScaleStep(now, target, velocity * engine::Time::deltaTime());
        t.SetLocalScale({next.x, next.y, 0});
        co_await engine::NextFrame();
    }
}

} // namespace Zentrix::Scripts
