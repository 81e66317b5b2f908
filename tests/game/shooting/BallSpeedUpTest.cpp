#include "game/shooting/ShootingFixture.h"

#include "engine/physics/Physics.h"

namespace game_test {
namespace {

class BallSpeedUpTest : public ShootingFixture {
  protected:
    static engine::Rigidbody2D* Body(Ball* b) { return b->rigidBody.Get(); }
};

// Fast-forward pressed right after two balls met: both fly on at the fast speed, each
// at its own speed from before the meeting times the factor (the meeting itself keeps
// each ball's speed).
TEST_F(BallSpeedUpTest, FastForwardRightAfterAMeetingSpeedsUpBothBalls) {
    StartOnEmptyField();
    KeepBallsFlying();
    ShootHandler::instance->ammos = 2;
    Fire(0);
    ASSERT_TRUE(FramesUntil([&] { return !ShootHandler::instance->isShooting; }));
    auto balls = Balls();
    ASSERT_EQ(balls.size(), 2u);
    Body(balls[0])->MovePosition({-1, 0});
    Body(balls[0])->SetVelocity({12, 0});
    Body(balls[1])->MovePosition({1, 0});
    Body(balls[1])->SetVelocity({-4, 0.5f});
    const float s0 = Body(balls[0])->velocity().Magnitude(), s1 = Body(balls[1])->velocity().Magnitude();
    ASSERT_TRUE(FramesUntil(
        [&] { return engine::Physics2D::IsIgnored(balls[0]->coll.Get(), balls[1]->coll.Get()); }, 30));
    ShootHandler::instance->Speedup();
    const float k = ShootHandler::instance->speedUpMultiplier();
    ASSERT_GT(k, 1.0f);
    h->Frames(3);
    EXPECT_NEAR(Body(balls[0])->velocity().Magnitude(), s0 * k, 1e-3f);
    EXPECT_NEAR(Body(balls[1])->velocity().Magnitude(), s1 * k, 1e-3f);
}

} // namespace
} // namespace game_test
