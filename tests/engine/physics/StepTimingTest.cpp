// The physics step times itself only when asked: a game never reads the timings, a
// benchmark turns them on.
#include "TestEngine.h"

#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

TEST(StepTimingTest, StepsAreTimedOnlyWhileMeasuringIsOn) {
    HeadlessEngine h;
    PhysicsWorld& world = h.engine.physics();
    {
        auto hold = h.scene().HoldActivation();
        SceneObject* ball = h.scene().CreateObject("ball");
        ball->AddComponent<CircleCollider2D>()->radius = 0.1f;
        ball->AddComponent<Rigidbody2D>()->SetVelocity({3, 1});
    }
    ASSERT_FALSE(world.measureStepTime);
    for (int i = 0; i < 5; ++i)
        world.Step(1.0f / 60.0f);
    EXPECT_EQ(world.lastStepMilliseconds(), 0.0);
    EXPECT_EQ(world.lastDeliveryMilliseconds(), 0.0);

    world.measureStepTime = true;
    world.Step(1.0f / 60.0f);
    const double measured = world.lastStepMilliseconds();
    EXPECT_GT(measured, 0.0);
    EXPECT_GE(world.lastDeliveryMilliseconds(), 0.0);
    EXPECT_LE(world.lastDeliveryMilliseconds(), measured);

    // Off again: the last measured step stays readable, untouched.
    world.measureStepTime = false;
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(world.lastStepMilliseconds(), measured);
}

} // namespace
