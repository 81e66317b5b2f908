// The one hand-off to the main thread (engine::PostToMainThread, which the ads layer's
// AllInOneMainThreadDispatcher forwards to) and the one liveness guard of callbacks
// (engine::Ref over a life token), seen from the threads that use them.
#include "TestEngine.h"

#include "ads/AdUnit.h"
#include "ads/AllInOneMainThreadDispatcher.h"
#include "ads/MaxSubscriptions.h"
#include "core/Coroutines.h"
#include "core/HelperMono.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/scene/Ref.h"
#include "engine/sdk/SdkEventList.h"
#include "engine/tasks/Task.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Ref;
using engine::Time;
using testing_support::HeadlessEngine;
using testing_support::LogCapture;

// How an action is handed to the main thread: the engine's queue itself, or the ads
// layer's dispatcher (with or without its component in the scene).
enum class Route { postToMainThread, dispatcher, dispatcherMissing };

const char* RouteName(Route r) {
    switch (r) {
    case Route::postToMainThread:
        return "PostToMainThread";
    case Route::dispatcher:
        return "AllInOneMainThreadDispatcher";
    case Route::dispatcherMissing:
        return "AllInOneMainThreadDispatcher without its component";
    }
    return "?";
}

bool HandOver(Route r, std::function<void()> action) {
    if (r == Route::postToMainThread) return engine::PostToMainThread(std::move(action));
    return AllInOneMainThreadDispatcher::Enqueue(std::move(action));
}

struct Delivery {
    int thread, item;
    std::thread::id on;
    uint64_t frame;
};

// The frame phases an action could land in, traced next to the deliveries.
struct PhaseTracer : engine::ComponentT<PhaseTracer> {
    std::vector<std::string>* trace = nullptr;
    void OnPhysicsStep() override { trace->push_back("physics@" + std::to_string(Time::frameCount())); }
    void OnFrame() override { trace->push_back("frame@" + std::to_string(Time::frameCount())); }
};

class HandOff : public ::testing::TestWithParam<Route> {
  protected:
    void SetUp() override {
        engine::ClearMainThreadQueue();
        if (GetParam() != Route::dispatcherMissing)
            h.scene().CreateObject("Ads")->AddComponent<AllInOneMainThreadDispatcher>();
        h.Frames(1);
    }
    void TearDown() override { engine::ClearMainThreadQueue(); }

    // Hands `items` numbered actions over from each of `threads` threads at once,
    // each recording where and when it ran; the main thread steps frames meanwhile
    // when `framesMeanwhile`.
    std::vector<Delivery> FromThreads(int threads, int items, bool framesMeanwhile) {
        std::vector<Delivery> seen; // main thread only
        std::vector<std::thread> posters;
        for (int t = 0; t < threads; ++t)
            posters.emplace_back([&, t] {
                for (int i = 0; i < items; ++i)
                    EXPECT_TRUE(HandOver(GetParam(), [&seen, t, i] {
                        seen.push_back({t, i, std::this_thread::get_id(), Time::frameCount()});
                    }));
            });
        if (framesMeanwhile)
            for (int f = 0; f < 100000 && static_cast<int>(seen.size()) < threads * items / 2; ++f)
                h.Frames(1);
        for (auto& p : posters)
            p.join();
        return seen;
    }

    HeadlessEngine h;
};

// Everything handed over before a frame runs in that frame, each item once, in the
// order each thread handed them over, on the main thread.
TEST_P(HandOff, FromManyThreadsEachItemRunsOnceInOrderOnTheMainThreadWithinOneFrame) {
    const int threads = 8, items = 400;
    for (bool framesMeanwhile : {false, true}) {
        SCOPED_TRACE(std::string(RouteName(GetParam())) + (framesMeanwhile ? ", frames meanwhile" : ""));
        std::vector<Delivery> seen = FromThreads(threads, items, framesMeanwhile);
        const uint64_t lastFrame = Time::frameCount();
        h.Frames(1); // whatever the threads handed over by now lands in this frame
        ASSERT_EQ(seen.size(), static_cast<size_t>(threads * items));
        std::vector<int> next(threads, 0);
        for (const Delivery& d : seen) {
            EXPECT_EQ(d.on, std::this_thread::get_id()) << "on the main thread";
            EXPECT_EQ(d.item, next[d.thread]++) << "thread " << d.thread;
            EXPECT_LE(d.frame, lastFrame);
        }
        if (!framesMeanwhile) {
            for (const Delivery& d : seen)
                EXPECT_EQ(d.frame, lastFrame) << "all of it in the first frame after the hand-over";
        }
        h.Frames(3);
        EXPECT_EQ(seen.size(), static_cast<size_t>(threads * items)) << "nothing runs twice";
    }
}

// The drain is frame step 1: after the input, before physics and the frame's hooks;
// what the drained actions hand over waits for the next frame.
TEST_P(HandOff, DeliveriesLandBeforePhysicsAndWhatTheyHandOverWaitsAFrame) {
    std::vector<std::string> trace;
    auto* tracer = h.scene().CreateObject("phases")->AddComponent<PhaseTracer>();
    tracer->trace = &trace;
    h.Frames(1);
    trace.clear();
    const Route route = GetParam();
    std::thread([&] {
        HandOver(route, [&trace, route] {
            trace.push_back("outer@" + std::to_string(Time::frameCount()));
            HandOver(route, [&trace] { trace.push_back("inner@" + std::to_string(Time::frameCount())); });
        });
    }).join();
    const std::string f = std::to_string(Time::frameCount()), g = std::to_string(Time::frameCount() + 1);
    h.Frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"outer@" + f, "physics@" + f, "frame@" + f, "inner@" + g,
                                               "physics@" + g, "frame@" + g}));
}

INSTANTIATE_TEST_SUITE_P(Routes, HandOff,
                         ::testing::Values(Route::postToMainThread, Route::dispatcher,
                                           Route::dispatcherMissing),
                         [](const auto& info) {
                             switch (info.param) {
                             case Route::postToMainThread:
                                 return std::string("PostToMainThread");
                             case Route::dispatcher:
                                 return std::string("Dispatcher");
                             default:
                                 return std::string("DispatcherMissing");
                             }
                         });

// A flood beyond the queue's capacity is refused at the door, not stored: the posts
// that fit all run, the rest are counted in one error on the main thread.
TEST(MainThreadQueue, AFloodBeyondTheCapacityIsRefusedAndReportedOnce) {
    HeadlessEngine h;
    LogCapture log;
    engine::ClearMainThreadQueue();
    const size_t extra = 5;
    size_t ran = 0, accepted = 0;
    std::thread([&] {
        for (size_t i = 0; i < engine::MAIN_THREAD_QUEUE_CAPACITY + extra; ++i)
            accepted += engine::PostToMainThread([&ran] { ++ran; }) ? 1 : 0;
    }).join();
    EXPECT_EQ(accepted, engine::MAIN_THREAD_QUEUE_CAPACITY);
    EXPECT_EQ(engine::MainThreadQueueSize(), engine::MAIN_THREAD_QUEUE_CAPACITY);
    h.Frames(1);
    EXPECT_EQ(ran, engine::MAIN_THREAD_QUEUE_CAPACITY);
    EXPECT_EQ(
        log.Count("The main thread's queue was full: 5 actions handed over by other threads were dropped"),
        1);
    // Room again once drained; the next drain has nothing to report.
    EXPECT_TRUE(engine::PostToMainThread([&ran] { ++ran; }));
    h.Frames(1);
    EXPECT_EQ(ran, engine::MAIN_THREAD_QUEUE_CAPACITY + 1);
    EXPECT_EQ(log.Count("The main thread's queue was full"), 1);
    EXPECT_FALSE(engine::PostToMainThread(nullptr)) << "an empty action is refused";
}

// ---- a callback whose owner went is dropped ----------------------------------------

struct Owner : engine::ComponentT<Owner> {
    int calls = 0;
};

// Hands a callback guarded by a Ref to `owner` over through one of the entry points
// callers use: from another thread (PostToMainThread, the dispatcher) or for later
// on the main thread (Coroutines).
using EntryPoint = std::function<void(Ref<Owner>)>;

struct EntryCase {
    const char* name;
    EntryPoint handOver;
};

TEST(CallbackLiveness, ACallbackWhoseOwnerWasDestroyedIsDroppedAtEveryEntryPoint) {
    auto guarded = [](Ref<Owner> owner) {
        return [owner] {
            if (owner) ++owner->calls;
        };
    };
    const std::vector<EntryCase> cases = {
        {"PostToMainThread",
         [&](Ref<Owner> o) { std::thread([&, o] { engine::PostToMainThread(guarded(o)); }).join(); }},
        {"AllInOneMainThreadDispatcher::Enqueue",
         [&](Ref<Owner> o) {
             std::thread([&, o] { AllInOneMainThreadDispatcher::Enqueue(guarded(o)); }).join();
         }},
        {"Coroutines::ActionDelayed", [&](Ref<Owner> o) { Coroutines::ActionDelayed(guarded(o), 0); }},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessEngine h;
        h.scene().CreateObject("Ads")->AddComponent<AllInOneMainThreadDispatcher>();
        Owner* kept = h.scene().CreateObject("kept")->AddComponent<Owner>();
        auto* goneObject = h.scene().CreateObject("gone");
        Owner* gone = goneObject->AddComponent<Owner>();
        Ref<Owner> goneRef(gone);
        h.Frames(1);
        c.handOver(Ref<Owner>(kept));
        c.handOver(goneRef);
        h.scene().Destroy(goneObject);
        h.scene().FlushDestroyed(); // gone before its callback is delivered
        h.Frames(3);
        EXPECT_EQ(kept->calls, 1);
        EXPECT_FALSE(goneRef);
        engine::ClearMainThreadQueue();
    }
}

// Owners that are not components keep a life token of their own: an ad unit's ends
// with each initialisation, its SDK subscriptions' with their Clear.
class ProbeUnit : public AdNetworks::AdUnit {
  public:
    using AdUnit::Guarded;
    void _ShowAds() override {}
    void _AdsNotShowedHandler() override {}
    void Load() override {}
    AdNetworks::MaxSubscriptions events;
    int guardedRuns = 0, eventRuns = 0;
};

TEST(CallbackLiveness, AnAdUnitsWorkOfAnEarlierInitialisationOrOfClearedEventsIsDropped) {
    HeadlessEngine h;
    h.scene().CreateObject("Ads")->AddComponent<AllInOneMainThreadDispatcher>();
    engine::sdk::SdkEventList<std::string> event;
    struct Step {
        const char* name;
        std::function<void(ProbeUnit&)> between; // what happens after the hand-over
        int guardedRuns, eventRuns;
    };
    const std::vector<Step> steps = {
        {"nothing", [](ProbeUnit&) {}, 1, 1},
        {"disposed", [](ProbeUnit& u) { u.Dispose(); }, 0, 1},
        {"initialised again", [](ProbeUnit& u) { u.Initialize(true, nullptr); }, 0, 1},
        {"events cleared", [](ProbeUnit& u) { u.events.Clear(); }, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        auto unit = std::make_shared<ProbeUnit>();
        unit->identifier = "unit-1";
        unit->Initialize(true, nullptr);
        unit->events.Add<ProbeUnit, std::string>(event, unit.get(),
                                                 [](ProbeUnit& u, const std::string&) { ++u.eventRuns; });
        auto later = unit->Guarded([](AdNetworks::AdUnit& u) { ++static_cast<ProbeUnit&>(u).guardedRuns; });
        std::thread([&] {
            event.Raise("unit-1");
            engine::PostToMainThread(later);
        }).join();
        s.between(*unit);
        h.Frames(2);
        EXPECT_EQ(unit->guardedRuns, s.guardedRuns);
        EXPECT_EQ(unit->eventRuns, s.eventRuns);
        unit->events.Clear();
    }
    // A freed unit: both kinds of handed-over work are dropped, nothing is touched.
    auto unit = std::make_shared<ProbeUnit>();
    unit->identifier = "unit-1";
    unit->Initialize(true, nullptr);
    unit->events.Add<ProbeUnit, std::string>(event, unit.get(), [](ProbeUnit& u, const std::string&) {
        ++u.eventRuns;
        ADD_FAILURE() << "a freed unit's event ran";
    });
    auto later = unit->Guarded([](AdNetworks::AdUnit&) { ADD_FAILURE() << "a freed unit's work ran"; });
    std::thread([&] {
        event.Raise("unit-1");
        engine::PostToMainThread(later);
    }).join();
    unit.reset();
    h.Frames(2);
    EXPECT_EQ(event.Count(), 0u) << "a freed unit leaves the events";
}

} // namespace
