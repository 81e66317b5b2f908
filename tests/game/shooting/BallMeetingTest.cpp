// What a ball's contacts do, told apart by the tags on the colliders: meeting another
// ball (the engine answers the meeting itself and delivers no contact) restarts the
// wall-only count and the ball keeps its speed; a brick loses one life a touch.
#include "game/shooting/ShootingFixture.h"

#include "engine/physics/Physics.h"
#include "game/rows/Brick.h"

namespace game_test {
namespace {

class BallMeetingTest : public ShootingFixture {};

// A ball crossing the field wall to wall counts its wall contacts; a second ball meets
// it once on the way: the count starts again from that meeting, and both keep their
// speeds (an elastic contact of equal balls head-on would swap them).
TEST_F(BallMeetingTest, MeetingAnotherBallRestartsTheWallCountAndKeepsBothSpeeds) {
    StartOnEmptyField();
    ShootHandler::instance->ammos = 2;
    Fire(0);
    ASSERT_TRUE(FramesUntil([&] { return !ShootHandler::instance->isShooting; }));
    auto balls = Balls();
    ASSERT_EQ(balls.size(), 2u);
    Ball* a = balls[0];
    Ball* b = balls[1];
    Body(a)->MovePosition({0.5f, 0.4f});
    Body(a)->SetVelocity({13.3f, 0});
    Body(b)->MovePosition({0.5f, 2.0f}); // wall to wall on a line of its own meanwhile
    Body(b)->SetVelocity({13.3f, 0});
    ASSERT_TRUE(FramesUntil([&] { return a->boundOnlyHits >= 4; }, 60 * 5));
    ASSERT_TRUE(Body(a) && Body(b)) << "both still in flight";
    EXPECT_EQ(a->coll->meetings(), 0u);
    const float sa = Body(a)->velocity().Magnitude();
    // a from the left towards the middle, b straight down across a's line there, both
    // arriving after 1/13.3 s.
    Body(a)->MovePosition({-1, 0.4f});
    Body(a)->SetVelocity({13.3f, 0});
    Body(b)->MovePosition({0, 0.4f + 6.0f / 13.3f});
    Body(b)->SetVelocity({0, -6.0f});
    const int before = a->boundOnlyHits;
    auto* ca = a->coll.Get();
    ASSERT_TRUE(FramesUntil([&] { return ca->meetings() > 0; }, 60));
    h->Frames(1);
    EXPECT_LT(a->boundOnlyHits, before) << "restarted by the meeting";
    EXPECT_TRUE(engine::Physics2D::IsIgnored(a->coll.Get(), b->coll.Get()));
    EXPECT_NEAR(Body(a)->velocity().Magnitude(), sa, 1e-3f);
    EXPECT_NEAR(Body(b)->velocity().Magnitude(), 6.0f, 1e-3f);
}

// A ball going to and fro between a brick and the right wall: the brick loses exactly
// one life each time the ball turns off it.
TEST_F(BallMeetingTest, ABrickLosesOneLifeForEachTouchOfABall) {
    StartOnEmptyField();
    Brick* brick = Place(RowObject::ObjectType::BRICK, -2.3f, 0.4f, 100000)->brickComponent.Get();
    ASSERT_NE(brick, nullptr);
    Fire(0);
    ASSERT_TRUE(FramesUntil([&] { return !ShootHandler::instance->isShooting; }));
    Ball* ball = Balls().at(0);
    Body(ball)->MovePosition({0.5f, 0.4f});
    Body(ball)->SetVelocity({-13.3f, 0});
    const int lifeBefore = brick->life;
    int turnsOffTheBrick = 0;
    float vx = -13.3f;
    for (int i = 0; i < 60 * 4; ++i) {
        h->Frames(1);
        const float now = Body(ball)->velocity().x;
        if (vx < 0 && now > 0) ++turnsOffTheBrick;
        vx = now;
    }
    EXPECT_GE(turnsOffTheBrick, 5);
    EXPECT_EQ(lifeBefore - brick->life, turnsOffTheBrick);
}

} // namespace
} // namespace game_test
