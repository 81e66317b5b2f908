#pragma once
// The analytics backend's own thread. The analytics, remote-configuration and
// crash-report stand-ins complete their asynchronous calls here, one job at a time,
// in due order. Delays run on the engine's real-time clock while an engine runs
// (engine::StandInThread). Started on first use; joined by Shutdown() or at exit.
#include <functional>

namespace engine::sdk {

class BackendThread {
  public:
    // Runs `job` on the backend thread after `delaySeconds` of real time. Thread-safe.
    static void Post(std::function<void()> job, double delaySeconds = 0);
    // True when called on the backend thread.
    static bool IsCurrent();
    // Blocks until no job is ready or running (tests step frames against it).
    // Not callable from the backend thread.
    static void WaitIdle();
    // Drops queued jobs, lets the running one finish and joins the thread. A later
    // Post starts a new thread. Not callable from the backend thread.
    static void Shutdown();
};

} // namespace engine::sdk
