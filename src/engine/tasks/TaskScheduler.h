#pragma once
// Runs timed tasks. Owned by the Engine; one per engine. Main thread only.
#include "engine/tasks/Task.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

struct TaskRecord {
    TaskHandle id = 0;
    Component* owner = nullptr; // nullptr for engine-owned tasks
    Task::Handle root;
    std::coroutine_handle<> current; // the innermost suspended task
    WaitKind kind = WaitKind::none;
    double until = 0;
    uint64_t epoch = 0;
    bool finished = false;
    bool stopped = false;
    bool running = false;
    bool dead = false;
};

class TaskScheduler {
  public:
    TaskScheduler();
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task at once up to its first suspension. Returns 0 when it already finished.
    TaskHandle Start(Task task, Component* owner);
    // Stops and frees the task (deferred to the end of its step when it is running now).
    void Stop(TaskHandle handle);
    bool IsRunning(TaskHandle handle) const;
    size_t Count() const { return _byId.size(); }

    // Frame phases, called by the engine in frame order.
    // Sets the clocks that waits started during this frame count from.
    void BeginFrame(uint64_t frame, double gameTime, double realTime);
    // Resumes tasks parked in earlier frames whose wait is over.
    void ResumeUpdate();
    void ResumeEndOfFrame();
    void ResumePhysicsStep();

    // Called by awaitables when a task suspends.
    void Park(TaskRecord* record, std::coroutine_handle<> h, WaitKind kind, double seconds);

    // Stops every task (engine shutdown).
    void StopAll();

    static TaskScheduler* Current();
    static void SetCurrent(TaskScheduler* s);

  private:
    void Resume(TaskRecord* r);
    void Finish(TaskRecord* r);
    void Compact();

    std::vector<std::unique_ptr<TaskRecord>> _records;
    std::unordered_map<TaskHandle, TaskRecord*> _byId;
    TaskHandle _nextId = 1;
    uint64_t _frame = 0;
    uint64_t _endPasses = 0;
    uint64_t _physicsSteps = 0;
    double _gameTime = 0;
    double _realTime = 0;
    int _passDepth = 0;
    bool _needsCompact = false;
    size_t _dead = 0; // finished records not yet compacted away
};

} // namespace engine
