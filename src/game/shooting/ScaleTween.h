#pragma once
// Scale animations shared by the aim arrow, the touch marker and the ball counter:
// the object's local scale moves towards a target at a fixed rate, once per frame.
#include "engine/Math.h"
#include "engine/tasks/Task.h"

namespace engine {
class Transform;
}

namespace Zentrix::Scripts {

// Moves t's local scale (x, y; z becomes 0) towards `target` by at most `velocity` ×
// frame time each frame, until the squared distance is below 1e-10. The caller owns
// the task; `t` must outlive it (use it on the owner's own transform).
engine::Task ScaleTowards(engine::Transform& t, engine::Vector2 target, float velocity);

// One step of the same motion (no waiting): the new scale.
engine::Vector2 ScaleStep(engine::Vector2 from, engine::Vector2 target, float maxDelta);

} // namespace Zentrix::Scripts
