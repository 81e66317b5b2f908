/*
 * Posts append under the mutex, while the drain swaps the whole vector out and runs it with the
 * lock released, so an action may itself post without deadlocking.
 */
#include "engine/runtime/MainThreadQueue.h"

#include "engine/Log.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> waiting;
    std::size_t refused = 0; // posts turned away since the last drain
};

Queue& TheQueue() {
    static Queue q;
    return q;
}
} // namespace

bool PostToMainThread(std::function<void()> action) {
    if (!action) return false;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    // Tested under the same lock as the push, so the size cannot pass the capacity. A refusal is
    // only counted here; the next drain reports the total in one line.
    if (q.waiting.size() >= MAIN_THREAD_QUEUE_CAPACITY) {
        ++q.refused;
        return false;
    }
    q.waiting.push_back(std::move(action));
    return true;
}

int DrainMainThreadQueue() {
    Queue& q = TheQueue();
    std::vector<std::function<void()>> batch;
    std::size_t refused = 0;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.waiting);
        refused = std::exchange(q.refused, 0);
    }
    if (refused > 0)
        LogError("The main thread's queue was full: " + std::to_string(refused) +
                 " actions handed over by other threads were dropped");
    for (auto& a : batch)
        a();
    // Still the number that ran, since posts made meanwhile go to `waiting`, not to this batch.
    return static_cast<int>(batch.size());
}

void ClearMainThreadQueue() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.waiting.clear();
    q.refused = 0;
}

std::size_t MainThreadQueueSize() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.waiting.size();
}

} // namespace engine
