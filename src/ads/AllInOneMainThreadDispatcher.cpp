/*
 * Posts work to the engine's main-thread queue and starts each entry as a task when it is drained.
 * A plain action is first wrapped in a short task, so both kinds go through Start, which picks the
 * host at that moment, not when the work was queued.
 */
#include "ads/AllInOneMainThreadDispatcher.h"

#include "core/Coroutines.h"
#include "engine/Log.h"
#include "engine/runtime/MainThreadQueue.h"

bool AllInOneMainThreadDispatcher::Enqueue(std::function<void()> action) {
    // An empty function also gives false; queued, it would throw when called.
    if (!action) return false;
    return engine::PostToMainThread(
        [action = std::move(action)]() mutable { Start(ActionWrapper(std::move(action))); });
}

bool AllInOneMainThreadDispatcher::Enqueue(std::function<engine::Task()> routine) {
    if (!routine) return false;
    return engine::PostToMainThread([routine = std::move(routine)] { Start(routine()); });
}

void AllInOneMainThreadDispatcher::Start(engine::Task routine) {
    if (auto* d = instanceIfAny())
        d->StartTask(std::move(routine));
    else
        Coroutines::StartCoroutine(std::move(routine));
}

engine::Task AllInOneMainThreadDispatcher::ActionWrapper(std::function<void()> action) {
    action();
    co_await engine::NextFrame();
}

bool AllInOneMainThreadDispatcher::Exists() {
    return instanceIfAny() != nullptr;
}

AllInOneMainThreadDispatcher* AllInOneMainThreadDispatcher::Instance() {
    auto* d = instanceIfAny();
    if (!d)
        engine::LogError("AllInOneMainThreadDispatcher could not be found in the scene: add it to the ads "
                         "manager's object");
    return d;
}
