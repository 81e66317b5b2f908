/*
 * Flies balls through the physics and checks the rules that keep a volley from hanging or
 * escaping: deflectors after many wall contacts, the rescue of stray or resting balls,
 * ball-to-ball contacts, skin changes and high speeds. Several tests fire a normal shot, wait for
 * firing to end, then move the ball and set its velocity by hand, so that its path is known. They
 * step frame by frame, because the counters and flags on Ball change as frames run.
 */
#include "game/shooting/ShootingFixture.h"

#include "game/rows/BounceBonus.h"
#include "game/shooting/BallSprite.h"
#include "game/shooting/StuckFixer.h"

#include <cmath>
#include <set>

namespace game_test {
namespace {

class BallTest : public ShootingFixture {
  protected:
    // One ball fired straight up and done firing, then put at `at` with velocity `v`.
    Ball* OneBallAt(engine::Vector2 at, engine::Vector2 v) {
        Fire(0);
        // Waiting until isShooting falls means no further ball can leave while the test steers
        // this one. The game must already be started.
        EXPECT_TRUE(FramesUntil([&] { return !ShootHandler::instance->isShooting; }));
        Ball* ball = Balls().at(0);
        Body(ball)->MovePosition(at);
        Body(ball)->SetVelocity(v);
        return ball;
    }
    int Deflectors() {
        int n = 0;
        for (Row* r : Rows())
            for (auto& o : r->rowObjects)
                if (o && o->objectType == RowObject::ObjectType::BOUNCEBONUS) ++n;
        return n;
    }
};

// The ball runs level between walls 5.4 apart at 13.3 units a second, so a crossing takes at most
// about 0.4 s and fifteen about 6 s, well inside the 10 s allowed.
TEST_F(BallTest, FifteenWallOnlyContactsPlaceADeflectorAtTheBallsHeight) {
    StartOnEmptyField();
    Ball* ball = OneBallAt({0.5f, 0.4f}, {13.3f, 0});
    int lastHits = 0, wallContacts = 0;
    ASSERT_TRUE(FramesUntil(
        [&] {
            // A rise in boundOnlyHits between two frames is one contact. The fifteenth sets the
            // count back to 0, so it is not seen as a rise and wallContacts stops at 14.
            if (ball->boundOnlyHits > lastHits) ++wallContacts;
            lastHits = ball->boundOnlyHits;
            return Deflectors() > 0;
        },
        60 * 10));
    EXPECT_EQ(wallContacts, 14) << "the 15th contact places it and resets the count";
    EXPECT_EQ(ball->boundOnlyHits, 0);
    for (Row* r : Rows())
        for (auto& o : r->rowObjects)
            if (o && o->objectType == RowObject::ObjectType::BOUNCEBONUS) {
                EXPECT_FLOAT_EQ(o->transform().position().x, 0);
                EXPECT_NEAR(o->transform().position().y, 0.4f, 1e-3f);
            }
}

TEST_F(BallTest, ABrickContactInBetweenRestartsTheWallCount) {
    StartOnEmptyField();
    // The brick shields the left wall at the ball's height, and its large life keeps it standing
    // for the 8 s of bouncing.
    Place(RowObject::ObjectType::BRICK, -2.3f, 0.4f, 100000);
    Ball* ball = OneBallAt({0.5f, 0.4f}, {13.3f, 0});
    int most = 0;
    for (int i = 0; i < 60 * 8; ++i) {
        h->Frames(1);
        most = std::max(most, ball->boundOnlyHits);
    }
    EXPECT_LE(most, 1) << "right wall, brick, right wall, ...";
    EXPECT_EQ(Deflectors(), 0);
}

TEST_F(BallTest, ABallOutsideTheLimitsIsPutBackOnceThenDestroyed) {
    StartOnEmptyField();
    testing_support::LogCapture log;
    Ball* ball = OneBallAt({0, 10}, {0, 0});
    engine::Ref<Ball> ref(ball);
    // Puts the ball back out before each frame, so its own movement cannot carry it in. The Ref
    // ends the loop once the ball is destroyed, before the raw pointer is used again.
    auto outside = [&](int frames) {
        for (int i = 0; i < frames && ref; ++i) {
            Body(ball)->MovePosition({0.3f, 10});
            Body(ball)->SetVelocity({0, 0});
            h->Frames(1);
        }
    };
    outside(100);
    EXPECT_EQ(ball->fixPosCounter, 100);
    EXPECT_FALSE(log.Has("100FIX POS"));
    // The limit is more than 100 frames: the 100th is just counted, while the 101st moves the ball
    // to the origin, sends it down at speed 1 and clears the counter.
    outside(1);
    EXPECT_TRUE(log.Has("100FIX POS"));
    EXPECT_TRUE(ball->isFixedOnce);
    EXPECT_EQ(ball->fixPosCounter, 0);
    EXPECT_EQ(engine::Vector2(ball->transform().position()), engine::Vector2(0, 0));
    EXPECT_EQ(Body(ball)->velocity(), engine::Vector2(0, -1));
    outside(101);
    EXPECT_FALSE(ref) << "the second time the ball is destroyed";
    EXPECT_TRUE(RunVolleyOut(1));
}

TEST_F(BallTest, TwoBallsMeetOnceAndEachKeepsItsSpeed) {
    StartOnEmptyField();
    ShootHandler::instance->ammos = 2;
    Fire(0);
    ASSERT_TRUE(FramesUntil([&] { return !ShootHandler::instance->isShooting; }));
    auto balls = Balls();
    ASSERT_EQ(balls.size(), 2u);
    // Head-on at different speeds: an elastic contact would swap the speeds.
    Body(balls[0])->MovePosition({-1, 0});
    Body(balls[0])->SetVelocity({12, 0});
    Body(balls[1])->MovePosition({1, 0});
    Body(balls[1])->SetVelocity({-4, 0.5f});
    const float s0 = Body(balls[0])->velocity().Magnitude(), s1 = Body(balls[1])->velocity().Magnitude();
    // In 12 frames the faster ball covers at most 2.4 units, so neither ball reaches a wall that
    // could affect its speed.
    h->Frames(12); // they meet after about 6 frames
    EXPECT_TRUE(engine::Physics2D::IsIgnored(balls[0]->coll.Get(), balls[1]->coll.Get()));
    EXPECT_NEAR(Body(balls[0])->velocity().Magnitude(), s0, 1e-3f);
    EXPECT_NEAR(Body(balls[1])->velocity().Magnitude(), s1, 1e-3f);
}

TEST_F(BallTest, ABallAtRestInFlightHeadsStraightDownAndTheVolleyEnds) {
    StartOnEmptyField();
    Ball* ball = OneBallAt({1.2f, 1.0f}, {0, 0});
    h->Frames(2);
    EXPECT_EQ(Body(ball)->velocity(), engine::Vector2(0, 0))
        << "a step at rest is allowed (a deflector's throw)";
    h->Frames(2);
    EXPECT_LT(Body(ball)->velocity().y, -10) << "at its last speed, straight down";
    EXPECT_NEAR(Body(ball)->velocity().x, 0, 1e-6f);
    ASSERT_TRUE(RunVolleyOut(3));
    EXPECT_FLOAT_EQ(LaunchPoint().x, 1.2f);
}

TEST_F(BallTest, ASkinChangeReachesBallsInFlightOnTheNextFrameAndLeavesTheirFlightAlone) {
    StartOnEmptyField();
    Fire(20);
    h->Frames(3);
    Ball* ball = Balls().at(0);
    engine::SceneObject* gold = h->scene().CreateTemplate("GoldSkin");
    gold->AddComponent<BallSprite>();
    gold->AddComponent<engine::SpriteRenderer>()->color = engine::Color(1, 0.8f, 0.2f);
    auto previous = Ball::selectedSkin;
    Ball::selectedSkin = [gold] { return Ball::Skin{gold, {0.5f, 0.5f}}; };
    const engine::Vector2 v = Body(ball)->velocity();
    h->Frames(1);
    // selectedSkin is static, so the old one goes back before the checks; the frame above has
    // already applied the new skin.
    Ball::selectedSkin = previous;
    EXPECT_EQ(ball->currentBallSpriteName, "GoldSkin");
    int sprites = 0;
    for (auto* child : ball->gameObject()->children())
        if (child->GetComponent<BallSprite>() && !child->isDestroyQueued()) {
            ++sprites;
            EXPECT_EQ(child->name(), "GoldSkin");
            EXPECT_FLOAT_EQ(child->transform.localScale().x, 0.5f);
        }
    EXPECT_EQ(sprites, 1) << "the old picture is replaced";
    EXPECT_NEAR((Body(ball)->velocity() - v).Magnitude(), 0, 1e-3f);
}

// The fastest the game gets: fast-forward pressed again and again (each press doubles
// the speed of the balls in flight) among bricks and walls. No ball may overlap a wall
// or a brick at the end of a frame, and each stays in the solver's hands.
TEST_F(BallTest, NoBallLeavesThePlayfieldThroughAWallOrABrickAtAnySpeed) {
    StartOnEmptyField();
    testing_support::LogCapture log;
    std::vector<engine::Bounds> bricks;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 7; col += 2) {
            const float x = -2.7f + 0.05f + 0.357f + 0.764f * static_cast<float>(col);
            RowObject* o =
                Place(RowObject::ObjectType::BRICK, x, 2.7f - 0.764f * static_cast<float>(row), 1000000);
            bricks.push_back(o->GetComponent<engine::BoxCollider2D>()->bounds());
        }
    h->Frames(1);
    ShootHandler::instance->ammos = 12;
    Fire(17);
    KeepBallsFlying();
    float fastest = 0;
    std::set<Ball*> flown;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        if (frame % 45 == 20) ShootHandler::instance->Speedup();
        h->Frames(1);
        for (Ball* b : Balls()) {
            if (!b->rigidBody || b->returningToPointer) continue;
            // A ball fired this frame has not flown yet (the launch point is on the wall).
            if (flown.insert(b).second) continue;
            const engine::Vector2 p(b->transform().position());
            // r is the ball's radius less a thousandth, the overlap allowed for rounding.
            const float r = b->coll->bounds().size.x * 0.5f - 1e-3f;
            fastest = std::max(fastest, Body(b)->velocity().Magnitude());
            ASSERT_TRUE(Body(b)->carriedBySolver());
            ASSERT_GT(p.x, -2.7f + r) << "frame " << frame;
            ASSERT_LT(p.x, 2.7f - r) << "frame " << frame;
            ASSERT_LT(p.y, 3.9f - r) << "frame " << frame;
            ASSERT_GT(p.y, -3.9f + r) << "frame " << frame;
            for (const auto& k : bricks) {
                // dx and dy are the gaps from the ball's centre to the box, 0 when the centre lies
                // within its span. Gaps of 0.3 and 0.4 give a distance of 0.5; a centre inside the
                // brick gives 0 and fails.
                const float dx = std::max({k.min().x - p.x, p.x - k.max().x, 0.0f});
                const float dy = std::max({k.min().y - p.y, p.y - k.max().y, 0.0f});
                ASSERT_GT(std::hypot(dx, dy), r) << "frame " << frame << " at " << p.x << "," << p.y;
            }
        }
    }
    // From the launch speed of 13.3, five doublings give about 427 and six about 853, so passing
    // 500 takes six.
    EXPECT_GT(fastest, 500) << "the test reached the speeds it is about";
    EXPECT_FALSE(log.Has("100FIX POS")) << "nothing escaped for the escape fix to catch";
}

} // namespace
} // namespace game_test
