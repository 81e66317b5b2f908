#pragma once
// The own thread of a stand-in SDK, and the clock its delays run on.
//
// A stand-in that does work on its own thread (the real SDK's callbacks arrive there)
// posts that work with a delay. While an engine runs, the delay is measured on the
// engine's real-time clock, not the wall clock: the job is due at engine real time
// `now + delay`, and at the first frame whose real time has reached that moment the
// engine hands it to the stand-in's thread and waits until it has run (see
// StandInClock::RunDue), so whatever the job posts to the main thread is drained in
// that same frame. A headless run therefore sees every stand-in result at the same
// frame, run after run, whatever the machine's speed. The wait is bounded: a job that
// overruns (a fetch from a slow server, say) is left to finish on its own and its
// results arrive whenever they are ready.
//
// Without an engine (unit tests of a stand-in alone) delays run on the wall clock.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class StandInThread {
  public:
    explicit StandInThread(std::string name);
    ~StandInThread(); // Shutdown()
    StandInThread(const StandInThread&) = delete;
    StandInThread& operator=(const StandInThread&) = delete;

    const std::string& name() const;

    // Runs `job` on this thread `delaySeconds` from now (engine real time while an
    // engine runs, else wall-clock time). Jobs due at the same moment run in the order
    // they were posted. Thread-safe; the thread starts on first use.
    void Post(std::function<void()> job, double delaySeconds = 0);
    // Runs `action` on the main thread `delaySeconds` from now: this thread hands it to
    // the main thread's queue when it falls due, so it runs in that frame. For answers
    // the real SDK gives on its own thread and the caller wants on the main thread.
    // Thread-safe.
    void PostToMain(std::function<void()> action, double delaySeconds = 0);
    // True when called on this thread.
    bool IsCurrent() const;
    // Blocks until no job is ready or running. Jobs still waiting for the engine's
    // clock do not count (only frames make them due). Not callable from this thread.
    void WaitIdle();
    // Drops every job not yet started, lets the running one finish and joins the
    // thread. A later Post starts a new thread. Not callable from this thread.
    void Shutdown();

    struct State;

  private:
    std::shared_ptr<State> _state;
};

// The engine's side of the stand-in clock. Main thread only.
namespace StandInClock {
// An engine starts: from now on delays are measured on its real-time clock, which
// reads `now`. A job that overruns `waitLimitSeconds` is no longer waited for.
void Attach(double now, double waitLimitSeconds);
// The engine stops: jobs still waiting for its clock run after the rest of their
// delay on the wall clock.
void Detach();
// Once a frame: the clock reads `now`; every job of every stand-in thread due by
// then is handed to its thread in due order and waited for, including jobs that
// become due while doing so.
void RunDue(double now);
// The clock stand-ins measure delays on, in seconds: the engine's real time while an
// engine runs, else the wall clock. Any thread.
double Now();
} // namespace StandInClock

} // namespace engine
