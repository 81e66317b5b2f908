#pragma once
// Timed tasks for any code, components or not. They all run on the persistent
// HelperMono host, so they outlive the objects that started them. Main thread only.
#include "engine/tasks/Task.h"

#include <functional>

namespace engine {
class SceneObject;
}

class Coroutines {
  public:
    // Runs `action` once after `delay` seconds of game time; exactly 0 means next frame.
    static engine::TaskHandle ActionDelayed(std::function<void()> action, float delay = 0);
    static engine::TaskHandle StartCoroutine(engine::Task routine);
    static void StopCoroutine(engine::TaskHandle routine);
    static bool IsRunning(engine::TaskHandle routine);
    // The host's scene object.
    static engine::SceneObject* Helper();

    // A restartable wrapper around one routine; `factory` makes a fresh run of it.
    class CoroutineExtended {
      public:
        CoroutineExtended(std::function<engine::Task()> factory, bool isRun = false);
        ~CoroutineExtended();
        CoroutineExtended(const CoroutineExtended&) = delete;
        CoroutineExtended& operator=(const CoroutineExtended&) = delete;
        void Start();
        void Stop();
        bool isRunning() const { return _isRunning; }

      private:
        engine::Task Running();
        std::function<engine::Task()> _enumerator;
        bool _isRunning = false;
        engine::TaskHandle _task = 0;
    };

  private:
    static void CheckHelperMono();
};
