/*
 * Exercises the singleton base, the coroutine helpers and the 2D look angle inside a headless
 * engine. Most tests build objects, step frames or seconds by hand and then look at what survived
 * or ran, because destruction and delayed actions take effect as frames pass. The singleton is
 * looked up through a static accessor that may itself create an object, so the order of creation,
 * access and destruction decides the results.
 */
#include "TestEngine.h"

#include "core/Coroutines.h"
#include "core/Extensions.h"
#include "core/HelperMono.h"
#include "core/SingletonMono.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::HeadlessEngine;
using testing_support::LogCapture;

namespace {
// Counts how often the singleton hook ran, and carries a plain value that shows whether an
// instance was kept or its fields were copied.
struct Manager : SingletonMono<Manager> {
    int awakened = 0;
    int value = 0;
    void AwakeSingleton() override { ++awakened; }
};
} // namespace

// The duplicate is switched off at once but destroyed later, so its pointer may still be read
// until the frame runs. After that the reference reads as empty.
TEST(SingletonMono, FirstRegisteredSurvivesAndDuplicateIsDestroyedWithoutAwake) {
    HeadlessEngine h;
    auto* first = h.scene().CreateObject("a")->AddComponent<Manager>();
    auto* dupObj = h.scene().CreateObject("b");
    auto* dup = dupObj->AddComponent<Manager>();
    EXPECT_EQ(Manager::instance(), first);
    EXPECT_EQ(first->awakened, 1);
    EXPECT_EQ(dup->awakened, 0);
    EXPECT_FALSE(dupObj->activeSelf());
    Ref<SceneObject> dupRef(dupObj);
    h.Frames(1);
    EXPECT_FALSE(dupRef);
    EXPECT_TRUE(first->gameObject()->isPersistent());
}

// The reload runs the builder again and makes a second Manager, which loses to the persistent
// first one. The value 42 proves that the old instance stayed, and the count of one that the
// newcomer is gone.
TEST(SingletonMono, SceneReloadKeepsTheInstanceAndItsState) {
    Scene::RegisterScene("singleton-scene", [](Scene& s) { s.CreateObject("mgr")->AddComponent<Manager>(); });
    HeadlessEngine h;
    h.scene().LoadSceneNow("singleton-scene");
    Manager* m = Manager::instance();
    ASSERT_NE(m, nullptr);
    m->value = 42;
    h.scene().ReloadScene();
    h.Frames(2);
    EXPECT_EQ(Manager::instance(), m);
    EXPECT_EQ(Manager::instance()->value, 42);
    EXPECT_EQ(h.scene().FindAll<Manager>().size(), 1u);
}

TEST(SingletonMono, FirstAccessCreatesAPersistentObjectNamedAfterTheClass) {
    HeadlessEngine h;
    Manager* m = Manager::instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name(), "Manager");
    EXPECT_TRUE(m->gameObject()->isPersistent());
    EXPECT_EQ(m->awakened, 1);
}

// A template does not count as the instance, but it serves as the pattern: the value 9 arrives in
// the clone, which is a different object.
TEST(SingletonMono, OnlyATemplateLoadedMeansAPersistentCloneOfIt) {
    HeadlessEngine h;
    auto* t = h.scene().CreateTemplate("ManagerTemplate");
    t->AddComponent<Manager>()->value = 9;
    Manager* m = Manager::instance();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->gameObject(), t);
    EXPECT_EQ(m->value, 9);
    EXPECT_TRUE(m->gameObject()->isPersistent());
}

TEST(SingletonMono, AccessInTheFrameOfDestructionIsEmptyAndCreatesNothing) {
    HeadlessEngine h;
    Manager* m = Manager::instance();
    h.scene().Destroy(m->gameObject());
    // Flushing destroys the object without advancing the frame, so the access below still falls in
    // the frame of destruction. An unchanged object count shows that no replacement was made.
    h.scene().FlushDestroyed();
    size_t before = h.scene().objectCount();
    EXPECT_EQ(Manager::instance(), nullptr);
    EXPECT_EQ(h.scene().objectCount(), before);
    h.Frames(1); // a later frame: a new instance may be made
    EXPECT_NE(Manager::instance(), nullptr);
}

TEST(Coroutines, ActionDelayedZeroRunsNextFrameAndGameTimeFreezes) {
    HeadlessEngine h;
    int zero = 0, later = 0;
    Coroutines::ActionDelayed([&] { ++zero; }, 0);
    EXPECT_EQ(zero, 0); // not at once
    h.Frames(1);
    EXPECT_EQ(zero, 1);
    Coroutines::ActionDelayed([&] { ++later; }, 1.5f);
    // With a time scale of 0 the 3 seconds add nothing to the 1.5 second delay. Once the scale is
    // 1 again the full delay has to pass, and 1.6 seconds covers it.
    Time::SetTimeScale(0);
    h.Seconds(3);
    EXPECT_EQ(later, 0);
    Time::SetTimeScale(1);
    h.Seconds(1.6);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(Coroutines::Helper()->name(), "HelperMono");
}

// The delayed action is not given the starter object. It runs on the helper's own host, so
// destroying the starter does not cancel it.
TEST(Coroutines, TasksOnTheHostOutliveTheirStarter) {
    HeadlessEngine h;
    auto* starter = h.scene().CreateObject("starter");
    int ran = 0;
    Coroutines::ActionDelayed([&] { ++ran; }, 0.2f);
    h.scene().Destroy(starter);
    h.Seconds(0.5);
    EXPECT_EQ(ran, 1);
}

TEST(Coroutines, CoroutineExtendedStartsOnceAndLogsWrongOrder) {
    HeadlessEngine h;
    LogCapture log;
    int runs = 0;
    // The task body is passed as a function, so each successful Start can create a new task. The
    // refused second Start leaves the run count at 1.
    Coroutines::CoroutineExtended c([&runs]() -> Task {
        ++runs;
        co_await Wait(1);
    });
    c.Start();
    c.Start();
    EXPECT_EQ(log.Count("Coroutine is running now! Can't start!"), 1);
    EXPECT_TRUE(c.isRunning());
    h.Seconds(1.2);
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(runs, 1);
    c.Stop();
    EXPECT_EQ(log.Count("Coroutine is not running! Can't stop!"), 1);
    // A finished coroutine may be started again, and stopping it while it runs logs a different
    // message from stopping an idle one.
    c.Start();
    c.Stop();
    EXPECT_EQ(log.Count("Coroutine stopped!"), 1);
    EXPECT_FALSE(c.isRunning());
}

TEST(Extensions, LookAt2DAngle) {
    HeadlessEngine h;
    auto* o = h.scene().CreateObject("o");
    o->transform.SetPosition({1, 1, 0});
    // Angles are in degrees from the positive x axis, counterclockwise. From (1,1) to (1,2) the
    // direction is (0,1), giving 90, and to (2,0) it is (1,-1), giving -45.
    EXPECT_NEAR(Extensions::LookAt2D_Angle(o->transform, {1, 2, 0}), 90.0f, 1e-4);
    EXPECT_NEAR(Extensions::LookAt2D_Angle(o->transform, {0, 1, 0}), 180.0f, 1e-4);
    EXPECT_NEAR(Extensions::LookAt2D_Angle(o->transform, {2, 0, 0}), -45.0f, 1e-4);
}
