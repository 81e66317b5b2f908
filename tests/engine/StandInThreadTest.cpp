#include "TestEngine.h"

#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/StandInThread.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace {

using engine::StandInThread;
using engine::Time;

TEST(StandInThread, DelaysRunOnTheEngineClockAndResultsReachTheMainThreadInTheDueFrame) {
    testing_support::HeadlessEngine h;
    StandInThread thread("test sdk");
    std::vector<std::pair<std::string, uint64_t>> seen; // main thread only
    auto deliver = [&](std::string what) {
        EXPECT_TRUE(thread.IsCurrent());
        engine::PostToMainThread([&seen, what] { seen.emplace_back(what, Time::frameCount()); });
    };
    // Posted between frames: 0.5 s of engine real time is 30 headless frames.
    thread.Post(
        [&] {
            deliver("late");
            // Work posted by a job without a delay runs within the same frame.
            thread.Post([&] { deliver("chained"); });
            // With a delay, counted from the frame's real time.
            thread.Post([&] { deliver("after"); }, 0.25);
        },
        0.5);
    thread.Post([&] { deliver("now"); });
    h.Frames(60);
    using Seen = std::vector<std::pair<std::string, uint64_t>>;
    EXPECT_EQ(seen, (Seen{{"now", 0}, {"late", 30}, {"chained", 30}, {"after", 45}}));
}

TEST(StandInThread, AJobThatOverrunsTheWaitIsLeftToFinishOnItsOwn) {
    testing_support::LogCapture log;
    StandInThread thread("slow sdk");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished{false};
    engine::StandInClock::Attach(0, 0.01);
    thread.Post([&, released] {
        released.wait();
        finished = true;
    });
    engine::StandInClock::RunDue(0); // hands the job over and gives up waiting
    EXPECT_FALSE(finished.load());
    EXPECT_TRUE(log.Has("Stand-in thread 'slow sdk' is still busy"));
    release.set_value();
    thread.WaitIdle();
    EXPECT_TRUE(finished.load());

    // An engine that stops hands work still waiting for its clock to the wall clock.
    std::atomic<bool> orphanRan{false};
    thread.Post([&] { orphanRan = true; }, 0.01);
    engine::StandInClock::Detach();
    thread.WaitIdle();
    EXPECT_TRUE(orphanRan.load());
}

} // namespace
