// Scene::Recycle: an object taken out of play as if destroyed, kept under a pool, and
// started again as a new copy would be once it is active again; its colliders come
// back as new ones (no pair, contact or meeting carried over).
#include "TestEngine.h"

#include "engine/physics/Physics.h"
#include "engine/tasks/Task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

// Points at the fixture's log from SetUp to TearDown and is null otherwise. The fixture declares
// the engine before the log, so the log is destroyed first; hooks that fire while the engine goes
// down must find null here instead of a dead vector.
std::vector<std::string>* g_log = nullptr;

struct Probe : ComponentT<Probe> {
    std::string tag;
    int taskTicks = 0;
    void OnStart() override {
        if (g_log) g_log->push_back(tag + ".start");
        // Starting the task in the start hook makes taskTicks a witness for it: after a stop, the
        // count can grow again only if OnStart has run again.
        StartTask(Tick());
    }
    void OnFrame() override {
        if (g_log) g_log->push_back(tag + ".frame");
    }
    void OnDisable() override {
        if (g_log) g_log->push_back(tag + ".disable");
    }
    void OnRecycle() override {
        if (g_log) g_log->push_back(tag + ".recycle");
    }
    void OnDestroy() override {
        if (g_log) g_log->push_back(tag + ".destroy");
    }
    // Never returns, so the count stands still only once the engine has stopped the task.
    Task Tick() {
        for (;;) {
            ++taskTicks;
            co_await NextFrame();
        }
    }
};

class SceneRecycleTest : public ::testing::Test {
  protected:
    HeadlessEngine h;
    std::vector<std::string> log;
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }

    // The pool is inactive, so whatever is parented under it is inactive in the hierarchy. Moving
    // an object out again is then enough to bring it back, with no SetActive on the object itself.
    SceneObject* Pool() {
        SceneObject* pool = h.scene().CreateObject("Pool");
        pool->SetActive(false);
        return pool;
    }
    // The tag is set after AddComponent has returned, so the logged names rely on no hook needing
    // the tag before that.
    Probe* Make(const char* tag, SceneObject* parent = nullptr) {
        auto* p = h.scene().CreateObject(tag, parent)->AddComponent<Probe>();
        p->tag = tag;
        return p;
    }
    // Clears the log first, so the result holds the events of exactly one frame and nothing from
    // the setup or from earlier frames.
    std::vector<std::string> Frame() {
        log.clear();
        h.Frames(1);
        return log;
    }
};

TEST_F(SceneRecycleTest, ARecycledObjectGoesAsIfDestroyedAndStartsAgainAtTheEndOfTheOrder) {
    SceneObject* pool = Pool();
    SceneObject* parent = h.scene().CreateObject("Parent");
    Probe* a = Make("a", parent);
    Make("a.child", a->gameObject());
    Make("b", parent);
    h.Frames(2);
    const int ticks = a->taskTicks;
    ASSERT_GT(ticks, 0);
    Ref<Probe> heldComponent(a);
    Ref<SceneObject> heldObject(a->gameObject());

    h.scene().Recycle(a->gameObject(), pool);
    EXPECT_TRUE(a->gameObject()->isDestroyQueued()) << "it reads as going until the destruction point";
    EXPECT_EQ(a->gameObject()->parent(), parent);
    // Recycle only queues the work. The frame still runs in full for a and its child, and the
    // hooks follow afterwards, each object's disable directly before its recycle.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a.frame", "a.child.frame", "b.frame", "a.child.disable",
                                                 "a.child.recycle", "a.disable", "a.recycle"}))
        << "children first, and no OnDestroy";
    EXPECT_FALSE(heldComponent) << "a Ref to one of its components reads empty";
    EXPECT_FALSE(heldObject) << "a Ref to the object reads empty";
    EXPECT_FALSE(a->gameObject()->isDestroyQueued());
    EXPECT_EQ(a->gameObject()->parent(), pool);
    EXPECT_FALSE(a->gameObject()->activeInHierarchy());
    h.Frames(3);
    // The one extra tick comes from the frame that carried out the recycle, since tasks still ran
    // before its destruction point. The three frames after it add nothing.
    EXPECT_EQ(a->taskTicks, ticks + 1) << "its tasks stopped at the destruction point";

    // Back in play: joins after what is live now, and starts again like a new copy.
    Make("c", parent);
    // Lets c start before a returns, so that c.start stays out of the frame checked below and c
    // counts as live already.
    h.Frames(1);
    a->transform().SetParent(&parent->transform);
    EXPECT_TRUE(a->gameObject()->activeInHierarchy());
    // Both start hooks run before any frame hook. Although a was created before b and c, it now
    // runs after them, with its child still behind it.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a.start", "a.child.start", "b.frame", "c.frame", "a.frame",
                                                 "a.child.frame"}));
    Ref<Probe> again(a);
    EXPECT_TRUE(again);
    h.Frames(2);
    EXPECT_GT(a->taskTicks, ticks + 1) << "its start hook's task runs again";
}

TEST_F(SceneRecycleTest, WithoutAPoolOrWithThePoolGoneTheObjectIsDestroyed) {
    struct Case {
        const char* name;
        bool poolGone;
    } cases[] = {{"no pool", false}, {"pool destroyed in the same frame", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* p = Make("p");
        h.Frames(1);
        Ref<SceneObject> held(p->gameObject());
        SceneObject* pool = c.poolGone ? Pool() : nullptr;
        h.scene().Recycle(p->gameObject(), pool);
        // The pool is still alive when Recycle is called and is queued for destruction afterwards,
        // so the choice between keeping and destroying has to be made when the queue is worked
        // off.
        if (pool) h.scene().Destroy(pool);
        const auto events = Frame();
        EXPECT_NE(std::find(events.begin(), events.end(), "p.destroy"), events.end());
        EXPECT_FALSE(held);
    }
}

TEST_F(SceneRecycleTest, ARecycledColliderComesBackWithoutItsPairsMeetingsOrBodyMotion) {
    SceneObject* pool = Pool();
    auto circle = [&](const char* name, Vector2 at) {
        SceneObject* o = h.scene().CreateObject(name);
        o->transform.SetPosition({at.x, at.y, 0});
        auto* body = o->AddComponent<Rigidbody2D>();
        body->gravityScale = 0;
        body->sweptCircle = true;
        auto* c = o->AddComponent<CircleCollider2D>();
        c->radius = 0.1f;
        c->bounceOnce = true;
        return c;
    };
    // The circles start 2 apart and close at 6 + 6 = 12 units per second. Less the two radii of
    // 0.1 they have 1.8 to cover, so they touch after about 0.15 s, well within the 30 frames (0.5
    // s) run below.
    CircleCollider2D* a = circle("a", {-1, 0});
    CircleCollider2D* b = circle("b", {1, 0});
    h.Frames(1);
    a->attachedRigidbody()->SetVelocity({6, 0});
    b->attachedRigidbody()->SetVelocity({-6, 0});
    h.Frames(30);
    ASSERT_EQ(a->meetings(), 1u) << "the pair met once";
    ASSERT_TRUE(Physics2D::IsIgnored(a, b));

    Rigidbody2D* body = a->attachedRigidbody();
    // A free-standing body that belongs to no object and only carries settings. Its type differs
    // from the default circle setup, so the check below can tell that the settings were taken
    // over.
    Rigidbody2D config;
    config.bodyType = BodyType::kinematicBody;
    h.scene().Recycle(a->gameObject(), pool);
    h.Frames(1);
    // Done while the object lies in the pool, so the body has its new settings before it takes
    // part in physics again.
    body->ResetConfiguration(config);
    EXPECT_EQ(body->velocity(), Vector2(0, 0)) << "no motion kept";
    EXPECT_EQ(body->bodyType, BodyType::kinematicBody);
    a->transform().SetPosition({-1, 0, 0});
    a->transform().SetParent(nullptr);
    ASSERT_TRUE(a->gameObject()->activeInHierarchy());
    EXPECT_EQ(a->meetings(), 0u);
    EXPECT_FALSE(Physics2D::IsIgnored(a, b)) << "a pair of the earlier life is not kept";
}

} // namespace
