#pragma once
// Runs queued actions on the main thread, as timed tasks of the dispatcher (a
// component on the ads manager's object, so the ads layer's handed-over work stops
// with it). The queue is the engine's main-thread queue (engine/runtime/MainThreadQueue.h):
// Enqueue may be called from any thread; the engine's drain, once a frame, starts
// every entry queued before it, oldest first, each as a task of its own. Entries
// queued while the drain runs wait for the next frame. An entry that finds no
// dispatcher when it is drained runs on the Coroutines host instead, so nothing
// handed over is lost.
#include "core/SingletonMono.h"

#include <functional>

class AllInOneMainThreadDispatcher
    : public SingletonMono<AllInOneMainThreadDispatcher, SingletonKind::adopted> {
  public:
    // Any thread. The action runs on the main thread, then its task waits one frame.
    // False when the main thread's queue refused it (full).
    static bool Enqueue(std::function<void()> action);
    // Any thread. The routine runs as a timed task of the dispatcher.
    static bool Enqueue(std::function<engine::Task()> routine);
    static bool Exists();
    // The dispatcher; logs an error and returns nullptr when there is none.
    static AllInOneMainThreadDispatcher* Instance();

  private:
    static engine::Task ActionWrapper(std::function<void()> action);
    // Main thread: starts the routine on the dispatcher, else on the Coroutines host.
    static void Start(engine::Task routine);
};
