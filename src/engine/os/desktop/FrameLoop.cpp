/*
 * Runs frames back to back on the calling thread until one returns no budget.
 */
#include "engine/os/FrameLoop.h"

#include "engine/os/Thread.h"

namespace engine::os {

void RunFrameLoop(FrameFunction frame) {
    using Clock = std::chrono::steady_clock;
    while (true) {
        const auto begin = Clock::now();
        const auto budget = frame();
        if (!budget) return;
        const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin);
        // 5000 us spent of 16000 sleeps 11000; an overrun sleeps nothing and is not carried over.
        if (spent < *budget) SleepFor(*budget - spent);
    }
}

} // namespace engine::os
