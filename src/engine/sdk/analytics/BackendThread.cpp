/*
 * Forwards each call to one shared thread object, which owns the queue and the timing.
 */
#include "engine/sdk/analytics/BackendThread.h"

#include "engine/runtime/StandInThread.h"

#include <utility>

namespace engine::sdk {
namespace {

StandInThread& TheThread() {
    // Constructed by whichever call comes first, even IsCurrent; C++ makes this initialisation
    // thread-safe.
    static StandInThread thread("analytics backend");
    return thread;
}

} // namespace

void BackendThread::Post(std::function<void()> job, double delaySeconds) {
    TheThread().Post(std::move(job), delaySeconds);
}
bool BackendThread::IsCurrent() {
    return TheThread().IsCurrent();
}
void BackendThread::WaitIdle() {
    TheThread().WaitIdle();
}
void BackendThread::Shutdown() {
    TheThread().Shutdown();
}

} // namespace engine::sdk
