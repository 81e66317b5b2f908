#pragma once
// Timed tasks as C++20 coroutines. A task is lazy: it starts when handed to
// Component::StartTask (or TaskScheduler::Start), runs at once up to its first
// suspension, and afterwards is resumed by the engine at the frame phase its
// awaitable names. A task belongs to its owner; stopping it (explicitly, or by
// deactivating/destroying the owner) destroys its frame and the frames of every
// task it is awaiting. Nothing ever resumes a stopped task.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Component;
struct TaskRecord;

enum class WaitKind { none, nextFrame, gameTime, realTime, endOfFrame, physicsStep };

class Task {
  public:
    struct promise_type {
        TaskRecord* record = nullptr;         // root task bookkeeping, shared by nested tasks
        std::coroutine_handle<> continuation; // the task awaiting this one, if nested
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _handle(h) {}
    Task(Task&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Destroy();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Destroy(); }

    bool valid() const { return static_cast<bool>(_handle); }
    Handle Release() { return std::exchange(_handle, {}); }

    // co_await of another task: runs it as a nested task to its end.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

  private:
    void Destroy() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

// Awaitable that parks the current task until the engine resumes it.
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Game-time wait (frozen while the time scale is 0). A wait of 0 or less lasts one frame.
inline WaitAwaiter Wait(double seconds) {
    return {WaitKind::gameTime, seconds};
}
// Real-time wait, independent of the time scale.
inline WaitAwaiter WaitReal(double seconds) {
    return {WaitKind::realTime, seconds};
}
// Resumes in the next frame's update phase.
inline WaitAwaiter NextFrame() {
    return {WaitKind::nextFrame, 0};
}
// Resumes after this frame has been drawn.
inline WaitAwaiter EndOfFrame() {
    return {WaitKind::endOfFrame, 0};
}
// Resumes after the next fixed physics step.
inline WaitAwaiter NextPhysicsStep() {
    return {WaitKind::physicsStep, 0};
}

// Identifies a started root task; 0 is "none".
using TaskHandle = uint64_t;

} // namespace engine
