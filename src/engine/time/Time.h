#pragma once
// The engine's clocks, read anywhere on the main thread. Game time advances by the
// frame step times the time scale; real time by the frame step alone.
#include <cstdint>

namespace engine {

class Time {
  public:
    // Game time in seconds at the start of this frame (frozen while timeScale is 0).
    static float time() { return static_cast<float>(_time); }
    static double timeAsDouble() { return _time; }
    // This frame's game-time step.
    static float deltaTime() { return _deltaTime; }
    // Real time since the engine started, in seconds.
    static float realtimeSinceStartup() { return static_cast<float>(_realTime); }
    static double realTimeAsDouble() { return _realTime; }
    static float unscaledDeltaTime() { return _unscaledDeltaTime; }
    static float timeScale() { return _timeScale; }
    static void SetTimeScale(float s) { _timeScale = s < 0 ? 0 : s; }
    static float fixedDeltaTime() { return _fixedDeltaTime; }
    static void SetFixedDeltaTime(float s) { _fixedDeltaTime = s > 0 ? s : _fixedDeltaTime; }
    static uint64_t frameCount() { return _frameCount; }
    static int targetFrameRate() { return _targetFrameRate; }
    static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    // True while the engine is inside a physics step or its contact callbacks.
    static bool inPhysicsStep() { return _inPhysicsStep; }

    // Counts engines started in this process: clocks of different engines never compare equal.
    static uint64_t generation() { return _generation; }

    // Engine use: resets every clock (a new engine starts at 0).
    static void Reset();

  private:
    friend class Engine;
    static inline double _time = 0;
    static inline double _realTime = 0;
    static inline float _deltaTime = 0;
    static inline float _unscaledDeltaTime = 0;
    static inline float _timeScale = 1;
    static inline float _fixedDeltaTime = 1.0f / 60.0f;
    static inline uint64_t _frameCount = 0;
    static inline int _targetFrameRate = -1;
    static inline bool _inPhysicsStep = false;
    static inline uint64_t _generation = 0;
};

} // namespace engine
