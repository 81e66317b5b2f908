/*
 * Joins coroutines to their awaiters and to the scheduler. A nested task borrows its parent's
 * record and runs in its place; at its end control passes straight back to the parent, while the
 * end of a root task marks the record finished for the scheduler.
 */
#include "engine/tasks/Task.h"

#include "engine/Log.h"
#include "engine/tasks/TaskScheduler.h"

#include <stdexcept>
#include <string>

namespace engine {

std::coroutine_handle<>
Task::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;
    if (p.record) p.record->finished = true;
    return std::noop_coroutine();
}

// The exception stops here after logging, so an awaiting parent continues as if the task had ended
// normally.
void Task::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("Task ended by an exception: ") + e.what());
    } catch (...) {
        LogError("Task ended by an unknown exception");
    }
}

std::coroutine_handle<> Task::await_suspend(Handle parent) noexcept {
    auto& child = _handle.promise();
    child.record = parent.promise().record;
    child.continuation = parent;
    return _handle;
}

void WaitAwaiter::await_suspend(Task::Handle h) const noexcept {
    TaskRecord* r = h.promise().record;
    auto* s = TaskScheduler::Current();
    if (!r || !s) {
        LogError("A task awaited outside the task scheduler; it will not resume");
        return;
    }
    s->Park(r, h, kind, seconds);
}

} // namespace engine
