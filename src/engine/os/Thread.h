#pragma once
// Threads of the program's own and sleeping. A Thread runs its body once, on a
// thread of its own, from the constructor; it is joined by join(), by being assigned
// over, or by its destructor (so it never outlives its owner unnoticed). Move-only.
// A platform without threads reports !ThreadsAvailable(); the desktop always has them.
#include <chrono>
#include <functional>
#include <memory>

namespace engine::os {

class Thread {
  public:
    Thread();
    explicit Thread(std::function<void()> body);
    ~Thread();
    Thread(Thread&& other) noexcept;
    // Joins the thread this one held before taking over `other`'s.
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // True from the start until join(): the body may still run.
    bool joinable() const;
    // Waits until the body has returned. Not from the thread itself.
    void join();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

bool ThreadsAvailable();
// Blocks the calling thread for about `duration` (at least, barring signals).
void SleepFor(std::chrono::duration<double> duration);

} // namespace engine::os
