/*
 * Pins down the scene's contract: the order of hooks and task phases in a frame, deferred
 * destruction, lookups, cloning, persistence, activation and transforms. The order tests let small
 * components write tagged entries with the frame number into a shared trace and compare it with an
 * exact list. Objects are created and changed between frames, and stepping the headless engine
 * then applies what was deferred. The trace is reached through a global pointer that a test must
 * set before the part it records and clear before its local vector dies.
 */
#include "TestEngine.h"

#include "engine/tasks/Task.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

// Null means that tracing is off. Otherwise it points to a vector owned by the running test.
std::vector<std::string>* g_trace = nullptr;
// The frame number is part of the entry, so a hook that runs in the right order but in the wrong
// frame still fails the comparison.
void Trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s + "@" + std::to_string(Time::frameCount()));
}

// Reports each hook it receives. The tag is read when a hook runs, so a tag assigned after
// AddComponent does not affect the create and enable entries, which come during that call.
struct Tracer : ComponentT<Tracer> {
    std::string tag = "t";
    void OnCreate() override { Trace(tag + ".create"); }
    void OnEnable() override { Trace(tag + ".enable"); }
    // Each of the three tasks waits once and ends, so each task phase appears a single time in the
    // trace. All start in frame 0, yet they resume at different points: the end of frame 0, then
    // physics and next frame in frame 1.
    void OnStart() override {
        Trace(tag + ".start");
        StartTask(Frames());
        StartTask(Physics());
        StartTask(End());
    }
    void OnFrame() override { Trace(tag + ".frame"); }
    void OnLateFrame() override { Trace(tag + ".late"); }
    void OnPhysicsStep() override { Trace(tag + ".physics"); }
    void OnDisable() override { Trace(tag + ".disable"); }
    void OnDestroy() override { Trace(tag + ".destroy"); }
    Task Frames() {
        co_await NextFrame();
        Trace(tag + ".task.nextFrame");
    }
    Task Physics() {
        co_await NextPhysicsStep();
        Trace(tag + ".task.physics");
    }
    Task End() {
        co_await EndOfFrame();
        Trace(tag + ".task.endOfFrame");
    }
};

} // namespace

// The frame contract: which hook and which task phase runs when.
TEST(FrameOrder, HooksAndTaskPhasesRunInContractOrder) {
    HeadlessEngine h;
    std::vector<std::string> trace;
    g_trace = &trace;
    auto* o = h.scene().CreateObject("o");
    o->AddComponent<Tracer>();
    // Create and enable have already run by now, because adding a component to an active object
    // calls them at once. Start waits for the first frame.
    h.Frames(2);
    // Destroy is called between frames, but the object still gets its physics, frame and late
    // hooks in frame 2 before disable and destroy run.
    h.scene().Destroy(o);
    h.Frames(1);
    g_trace = nullptr;
    std::vector<std::string> expected = {
        "t.create@0",
        "t.enable@0",
        // frame 0: physics first (the component has not started, so no OnPhysicsStep)
        "t.start@0",
        "t.frame@0",
        "t.late@0",
        "t.task.endOfFrame@0",
        // frame 1
        "t.physics@1",
        "t.task.physics@1",
        "t.frame@1",
        "t.task.nextFrame@1",
        "t.late@1",
        // frame 2: destroyed at the fixed point after the late phase
        "t.physics@2",
        "t.frame@2",
        "t.late@2",
        "t.disable@2",
        "t.destroy@2",
    };
    EXPECT_EQ(trace, expected);
}

namespace {
// Overrides a single frame hook, so it should be visited in that phase and left out of the others.
struct FrameOnly : ComponentT<FrameOnly> {
    std::string tag;
    void OnFrame() override { Trace(tag + ".frame"); }
};
struct LateOnly : ComponentT<LateOnly> {
    std::string tag;
    void OnLateFrame() override { Trace(tag + ".late"); }
};
// Derived without a ComponentT of its own: it may override anything.
struct DerivedPhysics : LateOnly {
    void OnPhysicsStep() override { Trace(tag + ".physics"); }
};
// The set of hooks is worked out at compile time from what the class overrides. Tracer overrides
// the physics, frame and late hooks and so has the full mask.
static_assert(detail::FrameHooksOf<FrameOnly>() == Component::frameHook);
static_assert(detail::FrameHooksOf<Tracer>() == Component::allFrameHooks);
} // namespace

// Each phase reaches the components whose class overrides its callback, in the order
// they became live, whatever else is live between them; one disabled and enabled
// again comes last.
TEST(FrameOrder, EachPhaseReachesItsComponentsInTheOrderTheyBecameLive) {
    HeadlessEngine h;
    std::vector<std::string> trace;
    auto* o = h.scene().CreateObject("o");
    auto* a = o->AddComponent<FrameOnly>();
    a->tag = "a";
    o->AddComponent<LateOnly>()->tag = "b";
    auto* c = o->AddComponent<DerivedPhysics>();
    c->tag = "c";
    h.scene().CreateObject("p")->AddComponent<FrameOnly>()->tag = "d";
    h.Frames(1);
    // Switching a off and on moves it behind d, although it was added first. The frame phase
    // therefore visits d before a, while b and c keep their order in the late phase.
    a->SetEnabled(false);
    a->SetEnabled(true);
    // Tracing starts only after the first frame, so start-up does not appear and the expected
    // entries belong to frame 1.
    g_trace = &trace;
    h.Frames(1);
    g_trace = nullptr;
    const std::vector<std::string> expected = {"c.physics@1", "d.frame@1", "a.frame@1", "b.late@1",
                                               "c.late@1"};
    EXPECT_EQ(trace, expected);
}

// Without the hold, OnCreate would run inside AddComponent and see configured as 0. The hold
// postpones it until the block ends, so it sees the 7 assigned in between.
TEST(FrameOrder, ActivationHoldRunsCreateAfterConfiguration) {
    HeadlessEngine h;
    struct Reader : ComponentT<Reader> {
        int configured = 0;
        int seenOnCreate = -1;
        void OnCreate() override { seenOnCreate = configured; }
    };
    Reader* r;
    {
        // The hold lasts as long as this variable, and leaving the block releases it. The -1
        // checked inside the block shows that OnCreate has not run yet.
        auto hold = h.scene().HoldActivation();
        r = h.scene().CreateObject("r")->AddComponent<Reader>();
        r->configured = 7;
        EXPECT_EQ(r->seenOnCreate, -1);
    }
    EXPECT_EQ(r->seenOnCreate, 7);
}

TEST(Destruction, IsDeferredAndRefsExpireAtTheFixedPoint) {
    HeadlessEngine h;
    auto* parent = h.scene().CreateObject("parent");
    // Passing the parent here links the child at once, which is what the child counts below rely
    // on: 1 until the frame has run, then 0.
    auto* child = h.scene().CreateObject("child", parent);
    Ref<SceneObject> ref(child);
    h.scene().Destroy(child);
    // Until the fixed point the object is still there and still a child.
    EXPECT_TRUE(ref);
    EXPECT_EQ(parent->transform.childCount(), 1);
    h.scene().Destroy(child); // a repeat call is harmless
    h.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(parent->transform.childCount(), 0);
}

TEST(Destruction, DestroyingAParentTakesItsTreeAndComponentRefs) {
    HeadlessEngine h;
    auto* root = h.scene().CreateObject("root");
    // The middle object is created inline, giving a chain of three. Destroying the root must
    // remove them all, so the count drops to 0, and a reference to a component on the leaf expires
    // as well.
    auto* leaf = h.scene().CreateObject("leaf", h.scene().CreateObject("mid", root));
    struct C : ComponentT<C> {};
    Ref<C> comp(leaf->AddComponent<C>());
    h.scene().Destroy(root);
    h.Frames(1);
    EXPECT_FALSE(comp);
    EXPECT_EQ(h.scene().Find("leaf"), nullptr);
    EXPECT_EQ(h.scene().objectCount(), 0u);
}

TEST(Lookups, FirstActiveAllLoadedAndByName) {
    HeadlessEngine h;
    struct C : ComponentT<C> {
        int id = 0;
    };
    // The template and the inactive object come first on purpose. A lookup that ignored their
    // state would return id 1 or 2 instead of 3.
    auto* tmpl = h.scene().CreateTemplate("tmpl");
    tmpl->AddComponent<C>()->id = 1;
    auto* inactive = h.scene().CreateObject("inactive");
    inactive->AddComponent<C>()->id = 2;
    inactive->SetActive(false);
    auto* active = h.scene().CreateObject("active");
    active->AddComponent<C>()->id = 3;
    ASSERT_NE(h.scene().FindFirst<C>(), nullptr);
    EXPECT_EQ(h.scene().FindFirst<C>()->id, 3);
    // This lookup counts everything loaded, the template and the inactive object included, hence
    // 3. Find by name skips both, while FindAny does reach the template.
    EXPECT_EQ(h.scene().FindAll<C>().size(), 3u);
    EXPECT_EQ(h.scene().Find("inactive"), nullptr);
    EXPECT_EQ(h.scene().Find("tmpl"), nullptr);
    EXPECT_EQ(h.scene().FindAny("tmpl"), tmpl);
    EXPECT_EQ(h.scene().Find("active"), active);
}

TEST(Cloning, CopiesConfiguredFieldsAndRemapsInnerReferences) {
    HeadlessEngine h;
    struct Holder : ComponentT<Holder> {
        int speed = 0;
        Ref<SceneObject> inner;
        Ref<SceneObject> outer;
        int created = 0;
        void OnCreate() override { ++created; }
        // After the fields are copied, both references still point to what the source pointed to.
        // Mapping turns a reference into the cloned tree into its copy and leaves one that leads
        // outside unchanged.
        void OnCloned(const CloneMap& m) override {
            inner = m.Map(inner);
            outer = m.Map(outer);
        }
    };
    auto* outside = h.scene().CreateObject("outside");
    auto* tmpl = h.scene().CreateTemplate("ball");
    auto* tchild = h.scene().CreateObject("collider", tmpl);
    tmpl->transform.SetLocalPosition({1, 2, 0});
    auto* th = tmpl->AddComponent<Holder>();
    th->speed = 5;
    // The collider is a child of the template, so this reference must be remapped, while the one
    // below leads to an object outside the tree and must stay.
    th->inner = tchild;
    th->outer = outside;
    EXPECT_EQ(th->created, 0); // templates run no hooks

    auto* parent = h.scene().CreateObject("container");
    // The clone is a live object, so its create hook runs once and raises the copied 0 to 1. It
    // keeps the template's local position under the new parent.
    auto* copy = h.scene().Clone(tmpl, parent);
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->speed, 5);
    EXPECT_EQ(ch->created, 1);
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_TRUE(copy->activeInHierarchy());
    // The mapped reference has to be the clone's own first child, not the template's.
    EXPECT_EQ(ch->inner.Get(), copy->transform.GetChild(0)->gameObject());
    EXPECT_EQ(ch->outer.Get(), outside);
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->transform.localPosition(), (Vector3{1, 2, 0}));
}

TEST(Persistence, PersistentObjectsSurviveASceneReload) {
    int builds = 0;
    // The builder runs once for the load and once for the reload, which gives the 2 checked below.
    Scene::RegisterScene("test-reload", [&builds](Scene& s) {
        ++builds;
        s.CreateObject("sceneObject");
    });
    HeadlessEngine h;
    ASSERT_TRUE(h.scene().LoadSceneNow("test-reload"));
    auto* keeper = h.scene().CreateObject("keeper");
    h.scene().MarkPersistent(keeper);
    // The name finds an object both before and after the reload, so this reference is needed to
    // show that the first one was destroyed and another took its place.
    Ref<SceneObject> first(h.scene().Find("sceneObject"));
    h.scene().ReloadScene();
    h.Frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(first);
    EXPECT_NE(h.scene().Find("sceneObject"), nullptr);
    EXPECT_EQ(h.scene().Find("keeper"), keeper);
}

TEST(Persistence, AsyncLoadHoldsActivationUntilAllowed) {
    Scene::RegisterScene("test-async", [](Scene& s) { s.CreateObject("loaded"); });
    HeadlessEngine h;
    auto op = h.scene().LoadSceneAsync("test-async");
    // With activation held back, progress stops at 0.9 and the builder's object does not appear,
    // however many of the ten frames pass. Allowing it lets the next frame finish the load.
    op->allowSceneActivation = false;
    h.Frames(10);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(h.scene().Find("loaded"), nullptr);
    op->allowSceneActivation = true;
    h.Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(h.scene().Find("loaded"), nullptr);
    EXPECT_EQ(h.scene().activeSceneName(), "test-async");
}

TEST(Activation, DeactivationCallsDisableAndReactivationEnable) {
    HeadlessEngine h;
    std::vector<std::string> trace;
    g_trace = &trace;
    auto* parent = h.scene().CreateObject("p");
    auto* child = h.scene().CreateObject("c", parent);
    child->AddComponent<Tracer>()->tag = "c";
    // Drops the create and enable entries from setup, so the list holds just what the parent's
    // switch causes.
    trace.clear();
    // The child itself is not switched off. It loses its active state through the parent, and its
    // component is told so at once, within frame 0.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    g_trace = nullptr;
    EXPECT_EQ(trace, (std::vector<std::string>{"c.disable@0", "c.enable@0"}));
}

TEST(Transform, WorldPoseComposesParents) {
    HeadlessEngine h;
    auto* p = h.scene().CreateObject("p");
    p->transform.SetPosition({1, 1, 0});
    p->transform.SetRotation(90);
    p->transform.SetLocalScale({2, 2, 1});
    auto* c = h.scene().CreateObject("c", p);
    c->transform.SetLocalPosition({1, 0, 0});
    // The child's local (1,0) is scaled by 2 to (2,0), turned by 90 degrees to (0,2) and moved by
    // (1,1), which gives (1,3).
    Vector3 w = c->transform.position();
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.y, 3, 1e-5);
    // Setting a world position has to undo the parent's move, turn and scale to find the local
    // one. Reading the world position back checks that round trip.
    c->transform.SetPosition({0, 0, 0});
    EXPECT_NEAR(c->transform.position().x, 0, 1e-5);
    EXPECT_NEAR(c->transform.position().y, 0, 1e-5);
    // Re-parenting keeps the world position.
    c->transform.SetParent(nullptr);
    EXPECT_NEAR(c->transform.position().x, 0, 1e-5);
}

// What the physics relies on to see a moved collider: an object's transform version
// changes when it, an ancestor or a parent link on the way up changes (a move of the
// root is seen two levels down; a move back is a change too), and stays while nothing
// on the way up changed, whatever moved elsewhere.
TEST(Transform, VersionChangesWithTheObjectOrAnythingAboveIt) {
    HeadlessEngine h;
    auto* root = h.scene().CreateObject("root");
    auto* mid = h.scene().CreateObject("mid", root);
    auto* leaf = h.scene().CreateObject("leaf", mid);
    auto* other = h.scene().CreateObject("other");
    auto* otherChild = h.scene().CreateObject("otherChild", other);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool leafChanges;
    };
    // The cases run in order on the same objects and build on each other. Once the leaf has moved
    // under otherChild, root and mid are no longer above it, so moving them must leave its version
    // alone, while moving other must change it.
    const Case cases[] = {
        {"leaf moved",
         [&] {
             leaf->transform.SetLocalPosition({1, 0, 0});
         },
         true},
        {"root moved",
         [&] {
             root->transform.SetPosition({0, 2, 0});
         },
         true},
        {"root moved back",
         [&] {
             root->transform.SetPosition({0, 0, 0});
         },
         true},
        {"mid turned", [&] { mid->transform.SetRotation(30); }, true},
        {"mid rescaled",
         [&] {
             mid->transform.SetLocalScale({2, 2, 1});
         },
         true},
        {"leaf moved under another parent", [&] { leaf->transform.SetParent(&otherChild->transform); }, true},
        {"old parent moved",
         [&] {
             // This object was the leaf's parent until the case before, so a version link left
             // over from then would show up here.
             mid->transform.SetPosition({5, 5, 0});
         },
         false},
        {"new grandparent moved",
         [&] {
             other->transform.SetPosition({1, 1, 0});
         },
         true},
        {"a sibling tree moved",
         [&] {
             root->transform.SetPosition({3, 3, 0});
         },
         false},
        {"nothing", [] {}, false},
    };
    for (const Case& c : cases) {
        // Just inequality is checked, so the version need not grow by a fixed step.
        const uint64_t before = leaf->transformVersion();
        c.change();
        EXPECT_EQ(leaf->transformVersion() != before, c.leafChanges) << c.what;
    }
}
