/*
 * Holds a std::thread behind a pointer that is null in a default-made or moved-from Thread;
 * joinable() tests it first, so join() and the destructor do nothing there.
 */
#include "engine/os/Thread.h"

#include <thread>

namespace engine::os {

struct Thread::Impl {
    std::thread thread;
};

Thread::Thread() = default;

Thread::Thread(std::function<void()> body) : _impl(std::make_unique<Impl>()) {
    _impl->thread = std::thread(std::move(body));
}

Thread::~Thread() {
    if (joinable()) join();
}

Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // Destroying a std::thread that is still joinable ends the program, so the old one must
        // finish first.
        if (joinable()) join();
        _impl = std::move(other._impl);
    }
    return *this;
}

bool Thread::joinable() const {
    return _impl && _impl->thread.joinable();
}

void Thread::join() {
    if (joinable()) _impl->thread.join();
}

bool ThreadsAvailable() {
    return true;
}

void SleepFor(std::chrono::duration<double> duration) {
    std::this_thread::sleep_for(duration);
}

} // namespace engine::os
