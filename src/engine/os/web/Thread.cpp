#include "engine/os/Thread.h"

#include "engine/Log.h"

// This build runs on the page's one thread: no Thread ever runs its body. Callers look
// at ThreadsAvailable() first; a Thread made anyway says so in the log and does nothing,
// rather than running a body that waits for itself.
namespace engine::os {

struct Thread::Impl {};

Thread::Thread() = default;

Thread::Thread(std::function<void()>) {
    LogError("os::Thread: this build has no threads; the work was not started");
}

Thread::~Thread() = default;

Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) _impl = std::move(other._impl);
    return *this;
}

bool Thread::joinable() const {
    return false;
}

void Thread::join() {}

bool ThreadsAvailable() {
    return false;
}

// The page's thread may not block: a sleep returns at once (the browser paces frames).
void SleepFor(std::chrono::duration<double>) {}

} // namespace engine::os
