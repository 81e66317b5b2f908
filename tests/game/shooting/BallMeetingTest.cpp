// What meeting another ball does to a ball (the engine answers the meeting itself and
// delivers no contact): the wall-only count restarts, and the ball keeps its speed.
#include "game/shooting/ShootingFixture.h"

#include "engine/physics/Physics.h"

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

} // namespace
} // namespace game_test
