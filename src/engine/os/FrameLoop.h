#pragma once
// Who calls the frames: the desktop loops on the calling thread, sleeping out what is
// left of each frame's budget; a browser calls them on its animation frames and never
// returns to the caller (the page keeps running after main ends).
#include <chrono>
#include <functional>
#include <optional>

namespace engine::os {

// Runs one frame; the time the frame should take at least (what is left is slept
// away where the platform may sleep), or nullopt when the loop ends.
using FrameFunction = std::function<std::optional<std::chrono::microseconds>()>;

// Calls `frame` until it returns nullopt. Main thread.
void RunFrameLoop(FrameFunction frame);

} // namespace engine::os
