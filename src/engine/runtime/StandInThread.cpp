#include "engine/runtime/StandInThread.h"

#include "engine/Log.h"
#include "engine/os/QuitSignals.h"
#include "engine/os/Thread.h"
#include "engine/runtime/MainThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

using Clock = std::chrono::steady_clock;

namespace {

// Jobs one RunDue hands over at most; a job that keeps posting itself without a
// delay would otherwise hold the frame for ever.
constexpr int MAX_JOBS_PER_FRAME = 10000;

double WallSeconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// A negative or NaN delay fails the comparison and gives the present moment.
Clock::time_point WallIn(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(seconds > 0 ? seconds : 0));
}

} // namespace

struct StandInThread::State {
    explicit State(std::string n) : name(std::move(n)) {}

    const std::string name;
    std::mutex mutex;
    std::condition_variable wake;     // the thread: work arrived or shutdown
    std::condition_variable finished; // waiters: a job ended or the queue drained
    // Handed over by the engine's clock, run before anything else, in order.
    std::deque<std::pair<std::uint64_t, std::function<void()>>> ready;
    // Due on the wall clock (no engine, or left over when an engine stopped).
    std::map<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> wallJobs;
    // Waiting for the engine's real-time clock: (due, post order).
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> clockJobs;
    std::uint64_t lastTicket = 0; // handed over
    std::uint64_t doneTicket = 0; // run (or dropped) up to here
    int running = 0;              // jobs being run (two threads overlap only around a Shutdown)
    std::uint64_t generation = 0; // a thread runs while this is its own
    os::Thread thread;

    // With `mutex` held. Without threads (a browser build) no thread starts: RunDue
    // runs the jobs on the main thread instead.
    void StartIfNeeded() {
        if (thread.joinable() || !os::ThreadsAvailable()) return;
        thread = os::Thread([this, g = generation] { Run(g); });
    }

    void Run(std::uint64_t myGeneration);
};

namespace {

// Set by Run on each worker and null on other threads, which is how IsCurrent tells them apart.
thread_local const StandInThread::State* t_current = nullptr;

struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<StandInThread::State>> threads;
    bool attached = false;
    double now = 0;
    double waitLimit = 5;
    std::uint64_t sequence = 0;
    bool warned = false;
};

// Built on first use, and so before any StandInThread finishes its constructor; a static one can
// therefore still reach it when destroyed.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

// Takes handed-over jobs first, then wall jobs that are due, and otherwise sleeps until notified
// or until the next wall job's time. The mutex is held except while sleeping or running a job.
void StandInThread::State::Run(std::uint64_t myGeneration) {
    t_current = this;
    std::unique_lock lock(mutex);
    while (generation == myGeneration) {
        std::function<void()> job;
        std::optional<std::uint64_t> ticket;
        if (!ready.empty()) {
            ticket = ready.front().first;
            job = std::move(ready.front().second);
            ready.pop_front();
        } else if (!wallJobs.empty() && wallJobs.begin()->first.first <= Clock::now()) {
            job = std::move(wallJobs.begin()->second);
            wallJobs.erase(wallJobs.begin());
        } else {
            finished.notify_all();
            if (wallJobs.empty())
                wake.wait(lock);
            else
                wake.wait_until(lock, wallJobs.begin()->first.first);
            // Goes round again because a wake-up may mean new work, a shutdown or nothing at all.
            continue;
        }
        // The job has already left its queue, so this count is what keeps WaitIdle waiting for it.
        ++running;
        lock.unlock();
        if (job) job();
        // Destroys the captures while the mutex is free, since their destructors may post, and
        // before the job counts as done.
        job = nullptr;
        lock.lock();
        --running;
        // Shutdown may have moved doneTicket further meanwhile: if job 3 ends after it was set to
        // 5, it must stay 5.
        if (ticket) doneTicket = std::max(doneTicket, *ticket);
        finished.notify_all();
    }
    finished.notify_all();
}

StandInThread::StandInThread(std::string name) : _state(std::make_shared<State>(std::move(name))) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.threads.push_back(_state);
}

StandInThread::~StandInThread() {
    Shutdown();
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.threads, _state);
}

const std::string& StandInThread::name() const {
    return _state->name;
}

void StandInThread::PostToMain(std::function<void()> action, double delaySeconds) {
    // The lambda is mutable so that the action can be moved out of it; it runs only once.
    Post([action = std::move(action)]() mutable { PostToMainThread(std::move(action)); }, delaySeconds);
}

void StandInThread::Post(std::function<void()> job, double delaySeconds) {
    // Written as a negation to catch NaN too, which would break the ordering of the map keys.
    if (!(delaySeconds > 0)) delaySeconds = 0;
    Registry& registry = TheRegistry();
    // The registry stays locked so that an engine cannot stop between reading its
    // clock and filing the job under it.
    std::lock_guard registryLock(registry.mutex);
    std::lock_guard lock(_state->mutex);
    if (registry.attached) {
        // With the clock at 2.0 and a delay of 0.5 the job is due at 2.5. No thread is started
        // here; RunDue does that at hand-over.
        _state->clockJobs.emplace(std::make_pair(registry.now + delaySeconds, ++registry.sequence),
                                  std::move(job));
        return;
    }
    _state->wallJobs.emplace(std::make_pair(WallIn(delaySeconds), ++registry.sequence), std::move(job));
    _state->StartIfNeeded();
    _state->wake.notify_all();
}

bool StandInThread::IsCurrent() const {
    return t_current == _state.get();
}

void StandInThread::WaitIdle() {
    // Without threads nothing runs meanwhile: the main thread cannot wait for it.
    if (!os::ThreadsAvailable()) return;
    std::unique_lock lock(_state->mutex);
    _state->finished.wait(
        lock, [this] { return _state->ready.empty() && _state->wallJobs.empty() && _state->running == 0; });
}

void StandInThread::Shutdown() {
    os::Thread thread;
    decltype(_state->ready) ready;
    decltype(_state->wallJobs) wallJobs;
    decltype(_state->clockJobs) clockJobs;
    {
        std::lock_guard lock(_state->mutex);
        ++_state->generation;
        ready.swap(_state->ready);
        wallJobs.swap(_state->wallJobs);
        clockJobs.swap(_state->clockJobs);
        _state->doneTicket = _state->lastTicket;
        thread = std::move(_state->thread);
        _state->wake.notify_all();
        _state->finished.notify_all();
    }
    if (thread.joinable()) thread.join();
    // Dropped jobs are destroyed here, outside the lock: their captures may post.
}

namespace StandInClock {

// Jobs already filed on the wall clock stay there; only later posts use the new clock.
void Attach(double now, double waitLimitSeconds) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.attached = true;
    registry.now = now;
    registry.waitLimit = waitLimitSeconds;
    registry.warned = false;
}

void Detach() {
    Registry& registry = TheRegistry();
    std::lock_guard registryLock(registry.mutex);
    for (auto& state : registry.threads) {
        std::lock_guard lock(state->mutex);
        if (state->clockJobs.empty()) continue;
        // Keeps what is left of each delay: due at 12.5 with the clock at 12.0 becomes half a
        // second from now. An overdue job becomes due at once.
        for (auto& [key, job] : state->clockJobs)
            state->wallJobs.emplace(std::make_pair(WallIn(key.first - registry.now), key.second),
                                    std::move(job));
        state->clockJobs.clear();
        state->StartIfNeeded();
        state->wake.notify_all();
    }
    registry.attached = false;
}

namespace {

// Without threads: the job runs here, on the main thread, as the stand-in's thread
// would have run it (IsCurrent is true inside it).
void RunOnMainThread(StandInThread::State& target, std::function<void()> job) {
    const StandInThread::State* outer = t_current;
    t_current = &target;
    if (job) job();
    job = nullptr;
    t_current = outer;
}

// Without threads, the jobs filed on the wall clock (posted while no engine ran) that
// are due now, in order.
void RunDueWallJobs() {
    Registry& registry = TheRegistry();
    for (int handed = 0; handed < MAX_JOBS_PER_FRAME; ++handed) {
        std::shared_ptr<StandInThread::State> target;
        std::function<void()> job;
        {
            std::lock_guard registryLock(registry.mutex);
            std::optional<std::pair<Clock::time_point, std::uint64_t>> earliest;
            for (auto& state : registry.threads) {
                std::lock_guard lock(state->mutex);
                if (state->wallJobs.empty()) continue;
                auto key = state->wallJobs.begin()->first;
                if (key.first <= Clock::now() && (!earliest || key < *earliest)) {
                    earliest = key;
                    target = state;
                }
            }
            if (!target) return;
            std::lock_guard lock(target->mutex);
            job = std::move(target->wallJobs.begin()->second);
            target->wallJobs.erase(target->wallJobs.begin());
        }
        RunOnMainThread(*target, std::move(job));
    }
}

} // namespace

void RunDue(double now) {
    Registry& registry = TheRegistry();
    const bool threads = os::ThreadsAvailable();
    if (!threads) RunDueWallJobs();
    for (int handed = 0; handed < MAX_JOBS_PER_FRAME; ++handed) {
        std::shared_ptr<StandInThread::State> target;
        std::function<void()> job;
        double waitLimit = 0;
        {
            std::lock_guard registryLock(registry.mutex);
            registry.now = std::max(registry.now, now);
            waitLimit = registry.waitLimit;
            std::optional<std::pair<double, std::uint64_t>> earliest;
            for (auto& state : registry.threads) {
                std::lock_guard lock(state->mutex);
                if (state->clockJobs.empty()) continue;
                auto key = state->clockJobs.begin()->first;
                if (key.first <= registry.now && (!earliest || key < *earliest)) {
                    earliest = key;
                    target = state;
                }
            }
            if (!target) return;
            std::lock_guard lock(target->mutex);
            auto first = target->clockJobs.begin();
            job = std::move(first->second);
            target->clockJobs.erase(first);
        }
        if (!threads) {
            RunOnMainThread(*target, std::move(job));
            continue;
        }
        std::unique_lock lock(target->mutex);
        std::uint64_t ticket = ++target->lastTicket;
        target->ready.emplace_back(ticket, std::move(job));
        target->StartIfNeeded();
        target->wake.notify_all();
        // Waited for in short slices: a quit signal ends the wait (the job is left to
        // finish on its own), so a slow server never holds up a quit.
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(waitLimit));
        bool done = false;
        while (!(done = target->doneTicket >= ticket) && !QuitSignalReceived() && Clock::now() < until)
            target->finished.wait_for(lock, std::chrono::milliseconds(10));
        if (!done && QuitSignalReceived()) return;
        if (!done) {
            lock.unlock();
            std::lock_guard registryLock(registry.mutex);
            if (!registry.warned) {
                registry.warned = true;
                LogWarning("Stand-in thread '" + target->name + "' is still busy after " +
                           std::to_string(waitLimit) + " s; its results will arrive late");
            }
            return;
        }
    }
}

// While attached, the value stands still between calls of RunDue.
double Now() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.attached ? registry.now : WallSeconds();
}

} // namespace StandInClock

} // namespace engine
