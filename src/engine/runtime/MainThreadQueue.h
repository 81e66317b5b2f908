#pragma once
// The one way other threads hand work to the main thread: a locked, bounded queue
// of actions that the engine drains once a frame, after input and the stand-ins'
// due work and before physics (frame step 1). Every other hand-off of the tree
// (the ads layer's AllInOneMainThreadDispatcher, SDK callbacks, HTTP completions)
// posts here. The queue's lock is the only thread primitive it uses.
#include <cstddef>
#include <functional>

namespace engine {

// Actions that may wait at once. A post beyond it is refused; the refusals are
// logged, as an error, by the next drain on the main thread.
inline constexpr std::size_t MAIN_THREAD_QUEUE_CAPACITY = 65536;

// Thread-safe. The action runs later on the main thread, in the frame's drain, after
// every action this thread posted before it. False (and the action is dropped) when
// the queue is full or the action is empty.
bool PostToMainThread(std::function<void()> action);
// Main thread only: runs every action queued before the call, oldest first; actions
// the drained ones queue wait for the next call. Returns how many ran.
int DrainMainThreadQueue();
// Main thread only: drops every queued action (used when an engine shuts down).
void ClearMainThreadQueue();
// Thread-safe: how many actions wait now.
std::size_t MainThreadQueueSize();

} // namespace engine
