/*
 * Turns callbacks from other threads into tasks of one scene component. Enqueue wraps the work and
 * appends it under the lock; OnFrame of the registered instance takes the whole batch and runs the
 * wrappers, which start the tasks. Queue and instance pointer are static, so waiting entries
 * survive the loss of a dispatcher.
 */
#include "ads/AllInOneMainThreadDispatcher.h"

#include "engine/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

void AllInOneMainThreadDispatcher::Enqueue(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(_lock);
    _executionQueue.push_back([action = std::move(action)]() mutable {
        // The instance is looked up when the entry runs, not when it is queued; an entry that
        // finds none is dropped.
        if (_instance) _instance->StartTask(ActionWrapper(std::move(action)));
    });
}

void AllInOneMainThreadDispatcher::Enqueue(std::function<engine::Task()> routine) {
    if (!routine) return;
    std::lock_guard lock(_lock);
    _executionQueue.push_back([routine = std::move(routine)] {
        if (_instance) _instance->StartTask(routine());
    });
}

engine::Task AllInOneMainThreadDispatcher::ActionWrapper(std::function<void()> action) {
    action();
    co_await engine::NextFrame();
}

bool AllInOneMainThreadDispatcher::Exists() {
    return _instance != nullptr;
}

AllInOneMainThreadDispatcher* AllInOneMainThreadDispatcher::Instance() {
    if (!_instance)
        engine::LogError("AllInOneMainThreadDispatcher could not be found in the scene: add it to the ads "
                         "manager's object");
    return _instance;
}

void AllInOneMainThreadDispatcher::ClearQueue() {
    std::lock_guard lock(_lock);
    _executionQueue.clear();
}

std::size_t AllInOneMainThreadDispatcher::queued() {
    std::lock_guard lock(_lock);
    return _executionQueue.size();
}

void AllInOneMainThreadDispatcher::OnCreate() {
    // A second dispatcher stays unregistered, and OnFrame ignores it.
    if (_instance) return;
    _instance = this;
    gameObject()->scene()->MarkPersistent(gameObject()->root());
}

void AllInOneMainThreadDispatcher::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void AllInOneMainThreadDispatcher::OnFrame() {
    if (_instance != this) return;
    {
        std::lock_guard lock(_lock);
        if (_executionQueue.empty()) return;
        // Swapping keeps the lock short: entries run unlocked, so one may call Enqueue without
        // deadlocking on the non-recursive mutex.
        _running.swap(_executionQueue);
    }
    while (!_running.empty()) {
        std::function<void()> entry = std::move(_running.front());
        _running.pop_front();
        entry();
    }
}
