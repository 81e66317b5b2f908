#pragma once
// A locked queue of actions that other threads hand to the main thread. The
// engine drains it once a frame, after input and before physics.
#include <functional>

namespace engine {

// Thread-safe. The action runs later on the main thread, in the frame's drain.
void PostToMainThread(std::function<void()> action);
// Main thread only: runs every queued action, including ones queued while draining
// by the drained actions themselves only on the next call. Returns how many ran.
int DrainMainThreadQueue();
// Main thread only: drops every queued action (used when an engine shuts down).
void ClearMainThreadQueue();

} // namespace engine
