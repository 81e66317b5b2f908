/*
 * Puts the shared clocks back to their starting values and raises the generation, which keeps
 * counting.
 */
#include "engine/time/Time.h"

namespace engine {

void Time::Reset() {
    _time = 0;
    _realTime = 0;
    _deltaTime = 0;
    _unscaledDeltaTime = 0;
    _timeScale = 1;
    _fixedDeltaTime = 1.0f / 60.0f;
    _frameCount = 0;
    _targetFrameRate = -1;
    _inPhysicsStep = false;
    ++_generation;
}

} // namespace engine
