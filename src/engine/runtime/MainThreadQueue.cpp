/*
 * Posted actions wait in one mutex-guarded vector until the main thread takes the whole vector and
 * runs them in posting order.
 */
#include "engine/runtime/MainThreadQueue.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
} // namespace

void PostToMainThread(std::function<void()> action) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(action));
}

int DrainMainThreadQueue() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Swapping lets actions run without the lock, so one that posts again neither deadlocks
        // nor grows the vector being iterated.
        batch.swap(g_queue);
    }
    for (auto& a : batch)
        if (a) a();
    return static_cast<int>(batch.size());
}

void ClearMainThreadQueue() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
}

} // namespace engine
