#pragma once
// Runs queued actions on the main thread. Its queue is the only structure of the ads
// layer shared with other threads: Enqueue may be called from any thread; once a
// frame the dispatcher (a component on the ads manager's object) starts every entry
// queued before that frame's run as a timed task of its own, oldest first. Entries
// queued while the queue runs wait for the next frame. An empty queue costs one lock
// and allocates nothing.
#include "engine/scene/Component.h"

#include <deque>
#include <functional>
#include <mutex>

class AllInOneMainThreadDispatcher : public engine::ComponentT<AllInOneMainThreadDispatcher> {
  public:
    // Any thread. The action runs on the main thread, then its task waits one frame.
    static void Enqueue(std::function<void()> action);
    // Any thread. The routine runs as a timed task of the dispatcher.
    static void Enqueue(std::function<engine::Task()> routine);
    static bool Exists();
    // The dispatcher; logs an error and returns nullptr when there is none.
    static AllInOneMainThreadDispatcher* Instance();
    // Test support: drops every queued entry. Any thread.
    static void ClearQueue();
    static std::size_t queued();

    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

  private:
    static engine::Task ActionWrapper(std::function<void()> action);

    static inline std::mutex _lock;
    static inline std::deque<std::function<void()>> _executionQueue;
    static inline std::deque<std::function<void()>> _running; // main thread only
    static inline AllInOneMainThreadDispatcher* _instance = nullptr;
};
