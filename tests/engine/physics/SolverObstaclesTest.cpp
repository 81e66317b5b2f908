// The swept-circle solver's obstacles follow the world between steps: a wall that is
// switched off, comes back, is made in mid-flight, stops being simulated or turns
// into a moving body is seen as it is at the start of each step, whatever the solver
// saw before.
#include "TestEngine.h"

#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

struct World {
    HeadlessEngine h;
    Scene& scene() { return h.scene(); }

    // A wall across the ball's path at x = 1.
    SceneObject* Wall(bool withBody) {
        auto hold = scene().HoldActivation();
        SceneObject* o = scene().CreateObject("wall");
        o->transform.SetPosition(Vector2{1, 0});
        o->AddComponent<BoxCollider2D>()->size = {0.2f, 4};
        if (withBody) o->AddComponent<Rigidbody2D>()->bodyType = BodyType::kinematicBody;
        return o;
    }
    // A ball heading right at 3 units a second (the wall is 0.34 s away).
    Rigidbody2D* Ball() {
        auto hold = scene().HoldActivation();
        SceneObject* o = scene().CreateObject("ball");
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->sweptCircle = true;
        rb->fixedRotation = true;
        rb->gravityScale = 0;
        rb->SetVelocity({3, 0});
        auto* circle = scene().CreateObject("collider", o)->AddComponent<CircleCollider2D>();
        circle->radius = 0.1f;
        circle->bounciness = 1;
        return rb;
    }
};

struct Case {
    std::string name;
    bool wallBody;    // the wall on a kinematic body (else on its own static one)
    bool wallAtStart; // the wall is there before the ball flies
    std::function<void(World&, SceneObject*& wall)> change; // after 5 frames of flight
    bool bounces;
};

TEST(SolverObstacles, AWallIsMetExactlyWhileItIsThereAtTheStartOfTheStep) {
    const Case cases[] = {
        {"unchanged", false, true, [](World&, SceneObject*&) {}, true},
        {"collider switched off", false, true,
         [](World&, SceneObject*& w) { w->GetComponent<BoxCollider2D>()->SetEnabled(false); }, false},
        {"collider off and on again", false, true,
         [](World& wd, SceneObject*& w) {
             w->GetComponent<BoxCollider2D>()->SetEnabled(false);
             wd.h.Frames(1);
             w->GetComponent<BoxCollider2D>()->SetEnabled(true);
         },
         true},
        {"wall destroyed", false, true, [](World& wd, SceneObject*& w) { wd.scene().Destroy(w); }, false},
        {"wall made in mid-flight", false, false, [](World& wd, SceneObject*& w) { w = wd.Wall(false); },
         true},
        {"body no longer simulated", true, true,
         [](World&, SceneObject*& w) { w->GetComponent<Rigidbody2D>()->SetSimulated(false); }, false},
        {"body simulated again", true, true,
         [](World& wd, SceneObject*& w) {
             w->GetComponent<Rigidbody2D>()->SetSimulated(false);
             wd.h.Frames(1);
             w->GetComponent<Rigidbody2D>()->SetSimulated(true);
         },
         true},
        {"body turned dynamic", true, true,
         [](World&, SceneObject*& w) { w->GetComponent<Rigidbody2D>()->bodyType = BodyType::dynamicBody; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        SceneObject* wall = c.wallAtStart ? w.Wall(c.wallBody) : nullptr;
        Rigidbody2D* ball = w.Ball();
        w.h.Frames(5); // the solver has seen the world as it was
        ASSERT_GT(ball->velocity().x, 0);
        c.change(w, wall);
        w.h.Frames(40); // 0.67 s: well past the wall
        const float x = ball->transform().position().x;
        if (c.bounces) {
            EXPECT_LT(ball->velocity().x, 0);
            EXPECT_LT(x, 1 - 0.1f - 0.1f);
            EXPECT_FLOAT_EQ(ball->velocity().Magnitude(), 3);
        } else {
            EXPECT_GT(ball->velocity().x, 0);
            EXPECT_GT(x, 1.5f);
        }
    }
}

} // namespace
