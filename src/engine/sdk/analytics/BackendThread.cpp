#include "engine/sdk/analytics/BackendThread.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace engine::sdk {
namespace {

using Clock = std::chrono::steady_clock;

class Worker {
  public:
    ~Worker() { Shutdown(); }

    void Post(std::function<void()> job, double delaySeconds) {
        std::lock_guard lock(_mutex);
        auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(delaySeconds > 0 ? delaySeconds : 0));
        _jobs.emplace(std::make_pair(due, _sequence++), std::move(job));
        if (!_thread.joinable()) {
            unsigned long long generation = _generation;
            _thread = std::thread([this, generation] { Run(generation); });
        }
        _wake.notify_all();
    }

    static bool IsCurrent() { return t_onBackend; }

    void WaitIdle() {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _jobs.empty() && _running == 0; });
    }

    void Shutdown() {
        std::thread thread;
        decltype(_jobs) dropped;
        {
            std::lock_guard lock(_mutex);
            ++_generation;
            dropped.swap(_jobs);
            thread = std::move(_thread);
            _wake.notify_all();
        }
        if (thread.joinable()) thread.join();
    }

  private:
    void Run(unsigned long long generation) {
        t_onBackend = true;
        std::unique_lock lock(_mutex);
        while (_generation == generation) {
            if (_jobs.empty()) {
                _idle.notify_all();
                _wake.wait(lock);
                continue;
            }
            auto first = _jobs.begin();
            if (first->first.first > Clock::now()) {
                _wake.wait_until(lock, first->first.first);
                continue;
            }
            std::function<void()> job = std::move(first->second);
            _jobs.erase(first);
            ++_running;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            --_running;
            if (_jobs.empty()) _idle.notify_all();
        }
        _idle.notify_all();
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::map<std::pair<Clock::time_point, unsigned long long>, std::function<void()>> _jobs;
    unsigned long long _sequence = 0;
    int _running = 0;                   // jobs being run (two threads overlap only around a Shutdown)
    unsigned long long _generation = 0; // a thread runs while this is its own
    std::thread _thread;
    static inline thread_local bool t_onBackend = false;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

} // namespace

void BackendThread::Post(std::function<void()> job, double delaySeconds) {
    TheWorker().Post(std::move(job), delaySeconds);
}
bool BackendThread::IsCurrent() {
    return Worker::IsCurrent();
}
void BackendThread::WaitIdle() {
    TheWorker().WaitIdle();
}
void BackendThread::Shutdown() {
    TheWorker().Shutdown();
}

} // namespace engine::sdk
