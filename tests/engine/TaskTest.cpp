/*
 * Runs coroutine tasks on components in a headless engine and checks when they resume and when
 * their memory is released. The helper coroutines report progress through pointers to the test's
 * locals, and each holds a counter object, so the global live count shows whether stopped tasks
 * have really been freed. StartTask runs a body up to its first wait at once; after that, progress
 * comes only from the frames a test steps by hand. The count is shared by all the tests here, so
 * each one that checks it relies on the earlier ones having ended at zero.
 */
#include "TestEngine.h"

#include "engine/tasks/Task.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

struct Runner : ComponentT<Runner> {};

// Counts live coroutine frames, so tests can see that stopped tasks are freed.
int g_liveFrames = 0;
// Lives as a local inside a coroutine body. Its destructor runs both when the body reaches its end
// and when a suspended frame is destroyed, so the count falls back in either case.
struct FrameCounter {
    FrameCounter() { ++g_liveFrames; }
    ~FrameCounter() { --g_liveFrames; }
};

Task WaitThen(WaitAwaiter w, int* out) {
    FrameCounter fc;
    co_await w;
    ++*out;
}

Task Inner(int* steps) {
    FrameCounter fc;
    co_await NextFrame();
    ++*steps;
    co_await NextFrame();
    ++*steps;
}

// The inner task's frame hangs below this one, so stopping the outer task has to free two frames.
Task Outer(int* steps, bool* done) {
    FrameCounter fc;
    co_await Inner(steps);
    *done = true;
}

} // namespace

TEST(Tasks, TimeScaleZeroFreezesGameWaitsButNotRealWaits) {
    HeadlessEngine h;
    auto* r = h.scene().CreateObject("r")->AddComponent<Runner>();
    int game = 0, real = 0;
    r->StartTask(WaitThen(Wait(0.5), &game));
    r->StartTask(WaitThen(WaitReal(0.5), &real));
    // Set after both waits have begun, which shows that a wait already under way follows the scale
    // too. One real second then passes the real wait's 0.5 s while game time stays at 0.
    Time::SetTimeScale(0);
    h.Seconds(1.0);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    // The game wait still needs its full 0.5 s, because none of the frozen second counted towards
    // it.
    h.Seconds(0.6);
    EXPECT_EQ(game, 1);
}

TEST(Tasks, GameWaitResumesInTheFrameItsTimeIsReached) {
    HeadlessEngine h;
    auto* r = h.scene().CreateObject("r")->AddComponent<Runner>();
    int done = 0;
    r->StartTask(WaitThen(Wait(0.5), &done)); // started at game time 0
    h.Frames(30);                             // frames 0..29: time 0 .. 29/60
    EXPECT_EQ(done, 0);
    h.Frames(1); // frame 30 starts at time 0.5
    EXPECT_EQ(done, 1);
}

TEST(Tasks, ZeroWaitAndNextFrameLastOneFrame) {
    HeadlessEngine h;
    auto* r = h.scene().CreateObject("r")->AddComponent<Runner>();
    int a = 0, b = 0;
    // Started between frames: they resume in the next frame.
    r->StartTask(WaitThen(Wait(0), &a));
    r->StartTask(WaitThen(NextFrame(), &b));
    EXPECT_EQ(a + b, 0);
    h.Frames(1);
    EXPECT_EQ(a + b, 2);
    // Started inside a frame: not in that frame, in the one after.
    struct Starter : ComponentT<Starter> {
        int* out = nullptr;
        bool started = false;
        void OnFrame() override {
            // The flag keeps this to a single task; without it each frame would start another one
            // and the count would not stay at 1.
            if (!started) StartTask(WaitThen(NextFrame(), out));
            started = true;
        }
    };
    int c = 0;
    auto* st = h.scene().CreateObject("s")->AddComponent<Starter>();
    st->out = &c;
    h.Frames(1);
    EXPECT_EQ(c, 0);
    h.Frames(1);
    EXPECT_EQ(c, 1);
}

TEST(Tasks, NestedTaskRunsToItsEndBeforeTheOuterGoesOn) {
    HeadlessEngine h;
    auto* r = h.scene().CreateObject("r")->AddComponent<Runner>();
    int steps = 0;
    bool done = false;
    r->StartTask(Outer(&steps, &done));
    // The first frame resumes Inner at its first wait, giving steps 1. The second takes it to its
    // end, and Outer goes on within that same frame, so done is set without a third frame.
    h.Frames(1);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(done);
    h.Frames(1);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(done);
    EXPECT_EQ(g_liveFrames, 0);
}

// Every way a task's owner goes away stops the task and frees its frames,
// nested ones included; nothing resumes afterwards.
TEST(Tasks, OwnerGoneStopsAndFreesTasks) {
    struct Case {
        const char* name;
        void (*end)(HeadlessEngine&, SceneObject*, Runner*, TaskHandle);
    };
    const Case cases[] = {
        // Destruction is deferred: run the frame's fixed point right away.
        {"destroy object",
         [](HeadlessEngine& h, SceneObject* o, Runner*, TaskHandle) {
             h.scene().Destroy(o);
             h.scene().FlushDestroyed();
         }},
        {"deactivate object",
         [](HeadlessEngine&, SceneObject* o, Runner*, TaskHandle) { o->SetActive(false); }},
        {"deactivate parent",
         [](HeadlessEngine&, SceneObject* o, Runner*, TaskHandle) { o->parent()->SetActive(false); }},
        {"destroy component",
         [](HeadlessEngine& h, SceneObject*, Runner* r, TaskHandle) {
             h.scene().Destroy(r);
             h.scene().FlushDestroyed();
         }},
        {"StopTask", [](HeadlessEngine&, SceneObject*, Runner* r, TaskHandle t) { r->StopTask(t); }},
        {"StopAllTasks", [](HeadlessEngine&, SceneObject*, Runner* r, TaskHandle) { r->StopAllTasks(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessEngine h;
        auto* parent = h.scene().CreateObject("parent");
        auto* o = h.scene().CreateObject("o", parent);
        auto* r = o->AddComponent<Runner>();
        int steps = 0;
        bool done = false;
        TaskHandle t = r->StartTask(Outer(&steps, &done));
        // Both coroutine bodies have already run to their first wait here, so there is something
        // to free.
        EXPECT_GT(g_liveFrames, 0);
        c.end(h, o, r, t);
        // Undisturbed, the tasks would finish in two frames. Four leave room for a wrongly
        // surviving task to show itself in steps or done.
        h.Frames(4);
        EXPECT_EQ(steps, 0);
        EXPECT_FALSE(done);
        EXPECT_EQ(g_liveFrames, 0);
        EXPECT_EQ(h.engine.tasks().Count(), 0u);
    }
}

TEST(Tasks, TaskStoppingItselfWhileRunningIsFreedAfterItsStep) {
    HeadlessEngine h;
    struct Self : ComponentT<Self> {
        TaskHandle me = 0;
        int after = 0;
        Task Run() {
            FrameCounter fc;
            co_await NextFrame();
            // StopTask returns to the running body, which goes on to its next wait and is never
            // resumed from there, so after stays 0.
            StopTask(me);
            co_await NextFrame();
            ++after;
        }
    };
    auto* s = h.scene().CreateObject("s")->AddComponent<Self>();
    // The handle is stored once the body has reached its first wait, which is before the next
    // frame brings it to StopTask.
    s->me = s->StartTask(s->Run());
    h.Frames(4);
    EXPECT_EQ(s->after, 0);
    EXPECT_EQ(g_liveFrames, 0);
}

TEST(Tasks, StartingOnAnInactiveObjectRunsNothing) {
    HeadlessEngine h;
    testing_support::LogCapture log;
    auto* o = h.scene().CreateObject("o");
    auto* r = o->AddComponent<Runner>();
    o->SetActive(false);
    int n = 0;
    // Handle 0 means that no task was started.
    EXPECT_EQ(r->StartTask(WaitThen(NextFrame(), &n)), 0u);
    h.Frames(2);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(g_liveFrames, 0);
    EXPECT_TRUE(log.Has("inactive"));
}
