/*
 * Keeps a record for each started task and resumes its innermost coroutine in the pass its wait
 * names. Start runs a task at once; when it awaits, Park writes the wait kind, due time and epoch
 * into the record, and a later pass that finds it due calls Resume. BeginFrame must come before
 * ResumeUpdate, which compares against the frame and times stored there. Ended tasks are marked
 * dead first, and Compact frees their records once no pass is walking the list.
 */
#include "engine/tasks/TaskScheduler.h"

#include "engine/Log.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

namespace {
TaskScheduler* g_current = nullptr;
}

TaskScheduler* TaskScheduler::Current() {
    return g_current;
}
void TaskScheduler::SetCurrent(TaskScheduler* s) {
    g_current = s;
}

TaskScheduler::TaskScheduler() = default;

TaskScheduler::~TaskScheduler() {
    StopAll();
    if (g_current == this) g_current = nullptr;
}

TaskHandle TaskScheduler::Start(Task task, Component* owner) {
    if (!task.valid()) return 0;
    auto rec = std::make_unique<TaskRecord>();
    TaskRecord* r = rec.get();
    r->id = _nextId++;
    r->owner = owner;
    r->root = task.Release();
    r->root.promise().record = r;
    r->current = r->root;
    _records.push_back(std::move(rec));
    _byId[r->id] = r;
    // Copied first, because Resume may finish the task and compact its record away.
    TaskHandle id = r->id;
    Resume(r);
    return _byId.count(id) ? id : 0;
}

// The epoch holds the frame or pass count at parking, and the task resumes only once that count
// has moved on: Wait(0) parked at frame count 5 is skipped while the count is 5 and due at 6.
void TaskScheduler::Park(TaskRecord* r, std::coroutine_handle<> h, WaitKind kind, double seconds) {
    r->current = h;
    r->kind = kind;
    switch (kind) {
    case WaitKind::gameTime:
        r->until = Time::timeAsDouble() + seconds;
        r->epoch = _frame;
        break;
    case WaitKind::realTime:
        r->until = Time::realTimeAsDouble() + seconds;
        r->epoch = _frame;
        break;
    case WaitKind::nextFrame:
        r->epoch = _frame;
        break;
    case WaitKind::endOfFrame:
        r->epoch = _endPasses;
        break;
    case WaitKind::physicsStep:
        r->epoch = _physicsSteps;
        break;
    case WaitKind::none:
        break;
    }
}

void TaskScheduler::Resume(TaskRecord* r) {
    if (r->dead || r->stopped) return;
    // Cleared so that no pass picks the task up again unless it parks anew.
    r->kind = WaitKind::none;
    r->running = true;
    ++_passDepth;
    r->current.resume();
    --_passDepth;
    r->running = false;
    // A stop requested during the step could not destroy the executing frame, so it is carried out
    // here.
    if (r->finished || r->stopped) Finish(r);
}

void TaskScheduler::Finish(TaskRecord* r) {
    if (r->dead) return;
    // Marked before the frame is destroyed, so that a Stop from a destructor inside it does not
    // destroy it again.
    r->dead = true;
    if (r->root) r->root.destroy();
    r->root = {};
    r->current = {};
    _byId.erase(r->id);
    _needsCompact = true;
    // Outside a pass, compacted once the dead make up half the list (a task stopped
    // from a contact callback must not cost a scan of every task); each pass compacts
    // at its end anyway.
    if (_passDepth == 0 && ++_dead * 2 > _records.size()) Compact();
}

void TaskScheduler::Stop(TaskHandle handle) {
    auto it = _byId.find(handle);
    if (it == _byId.end()) return;
    TaskRecord* r = it->second;
    r->stopped = true;
    if (!r->running) Finish(r);
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
    return _byId.count(handle) != 0;
}

void TaskScheduler::Compact() {
    if (!_needsCompact) return;
    _needsCompact = false;
    _dead = 0;
    std::erase_if(_records, [](const std::unique_ptr<TaskRecord>& r) { return r->dead; });
}

void TaskScheduler::BeginFrame(uint64_t frame, double gameTime, double realTime) {
    // Counted from 1, so that a task parked before the first frame (epoch 0) resumes in it.
    _frame = frame + 1;
    _gameTime = gameTime;
    _realTime = realTime;
}

void TaskScheduler::ResumeUpdate() {
    const uint64_t frame = _frame;
    const double gameTime = _gameTime;
    const double realTime = _realTime;
    ++_passDepth;
    // Tasks started during the pass are appended past n and left for a later one; the raised depth
    // keeps records from being removed under the index.
    size_t n = _records.size();
    for (size_t i = 0; i < n; ++i) {
        TaskRecord* r = _records[i].get();
        if (r->dead || r->running || r->epoch >= frame) continue;
        bool due = false;
        switch (r->kind) {
        case WaitKind::nextFrame:
            due = true;
            break;
        case WaitKind::gameTime:
            // The tolerance lets a wait end on its frame when rounding leaves the clock just short
            // of the due time.
            due = gameTime >= r->until - 1e-9;
            break;
        case WaitKind::realTime:
            due = realTime >= r->until - 1e-9;
            break;
        default:
            break;
        }
        if (due) Resume(r);
    }
    --_passDepth;
    Compact();
}

void TaskScheduler::ResumeEndOfFrame() {
    // Raised before the loop: a task parked at count 3 resumes as the count becomes 4, while one
    // that parks again during this pass gets epoch 4 and waits for the next.
    ++_endPasses;
    ++_passDepth;
    size_t n = _records.size();
    for (size_t i = 0; i < n; ++i) {
        TaskRecord* r = _records[i].get();
        if (!r->dead && !r->running && r->kind == WaitKind::endOfFrame && r->epoch < _endPasses) Resume(r);
    }
    --_passDepth;
    Compact();
}

void TaskScheduler::ResumePhysicsStep() {
    ++_physicsSteps;
    ++_passDepth;
    size_t n = _records.size();
    for (size_t i = 0; i < n; ++i) {
        TaskRecord* r = _records[i].get();
        if (!r->dead && !r->running && r->kind == WaitKind::physicsStep && r->epoch < _physicsSteps)
            Resume(r);
    }
    --_passDepth;
    Compact();
}

void TaskScheduler::StopAll() {
    for (auto& r : _records) {
        if (!r->dead && r->root) r->root.destroy();
        r->root = {};
        r->dead = true;
    }
    _records.clear();
    _byId.clear();
    _dead = 0;
}

} // namespace engine
