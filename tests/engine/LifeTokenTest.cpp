// References to scene objects and components read as gone from the object's or the
// component's destruction on, whenever the reference was taken: before the Destroy
// call, between it and the destruction point, or during the destruction (a reference
// to a part already gone is empty from the start); a recycled object's old references
// are gone and new ones live.
#include "TestEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

struct Part : ComponentT<Part> {};

// On the parent: as it goes, it takes references to its child's parts, which went
// just before it (children first), none of them referred to before.
struct Watcher : ComponentT<Watcher> {
    SceneObject* child = nullptr;
    Part* part = nullptr;
    struct Seen {
        bool destroyed = false, childAlive = true, partAlive = true;
    }* seen = nullptr;
    void OnDestroy() override {
        seen->destroyed = true;
        seen->childAlive = Ref<SceneObject>(child).Get() != nullptr;
        seen->partAlive = Ref<Part>(part).Get() != nullptr;
    }
};

TEST(LifeTokens, ARefIsEmptyFromTheDestructionOnWhenItWasTaken) {
    struct Case {
        std::string name;
        // What is destroyed: the component, its object or the object's parent.
        std::function<void(Scene&, SceneObject* parent, SceneObject* child, Part*)> destroy;
        bool componentGone, childGone, parentGone;
    };
    const Case cases[] = {
        {"component", [](Scene& s, SceneObject*, SceneObject*, Part* p) { s.Destroy(p); }, true, false,
         false},
        {"its object", [](Scene& s, SceneObject*, SceneObject* c, Part*) { s.Destroy(c); }, true, true,
         false},
        {"the parent", [](Scene& s, SceneObject* p, SceneObject*, Part*) { s.Destroy(p); }, true, true, true},
    };
    for (const Case& c : cases)
        for (const bool takenBefore : {true, false}) {
            SCOPED_TRACE(c.name + (takenBefore ? ", refs taken before" : ", refs taken after the call"));
            HeadlessEngine h;
            SceneObject* parent = h.scene().CreateObject("parent");
            SceneObject* child = h.scene().CreateObject("child", parent);
            Part* part = child->AddComponent<Part>();
            // A part no one refers to until it is gone (no token made for it before).
            Part* untouched = child->AddComponent<Part>();
            h.Frames(1);
            Ref<Part> partRef, untouchedRef;
            Ref<SceneObject> childRef, parentRef;
            auto take = [&] {
                partRef = Ref<Part>(part);
                untouchedRef = Ref<Part>(untouched);
                childRef = Ref<SceneObject>(child);
                parentRef = Ref<SceneObject>(parent);
            };
            if (takenBefore) take();
            c.destroy(h.scene(), parent, child, part);
            if (!takenBefore) take();
            h.Frames(1); // the destruction point
            EXPECT_EQ(partRef.Get() == nullptr, c.componentGone);
            EXPECT_EQ(untouchedRef.Get() == nullptr, c.childGone);
            EXPECT_EQ(childRef.Get() == nullptr, c.childGone);
            EXPECT_EQ(parentRef.Get() == nullptr, c.parentGone);
        }
}

TEST(LifeTokens, PartsGoneBeforeAreGoneForRefsTakenDuringTheDestruction) {
    HeadlessEngine h;
    SceneObject* parent = h.scene().CreateObject("parent");
    SceneObject* child = h.scene().CreateObject("child", parent);
    Part* part = child->AddComponent<Part>();
    auto* watcher = parent->AddComponent<Watcher>();
    watcher->child = child;
    watcher->part = part;
    Watcher::Seen seen;
    watcher->seen = &seen;
    h.Frames(1);
    h.scene().Destroy(parent);
    h.Frames(1);
    ASSERT_TRUE(seen.destroyed);
    EXPECT_FALSE(seen.childAlive);
    EXPECT_FALSE(seen.partAlive);
}

TEST(LifeTokens, ARecycledObjectsOldRefsAreGoneAndNewOnesLive) {
    HeadlessEngine h;
    SceneObject* pool = h.scene().CreateObject("pool");
    pool->SetActive(false);
    SceneObject* o = h.scene().CreateObject("o");
    Part* part = o->AddComponent<Part>();
    Part* untouched = o->AddComponent<Part>();
    h.Frames(1);
    const Ref<SceneObject> oldObject(o);
    const Ref<Part> oldPart(part);
    h.scene().Recycle(o, pool);
    h.Frames(1);
    EXPECT_EQ(oldObject.Get(), nullptr);
    EXPECT_EQ(oldPart.Get(), nullptr);
    // Taken after the recycling: the same objects, alive.
    EXPECT_EQ(Ref<SceneObject>(o).Get(), o);
    EXPECT_EQ(Ref<Part>(part).Get(), part);
    EXPECT_EQ(Ref<Part>(untouched).Get(), untouched);
    EXPECT_FALSE(part->isDestroyed());
    // Recycled twice: the references of the second life go too.
    const Ref<Part> secondLife(untouched);
    o->transform.SetParent(nullptr);
    h.scene().Recycle(o, pool);
    h.Frames(1);
    EXPECT_EQ(secondLife.Get(), nullptr);
}

} // namespace
