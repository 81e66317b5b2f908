// The aim guide: it shows on exactly the frames the help line does, its ghost ball sits
// where the fired ball really touches first (wall or brick) and its rebound leaves the
// way that ball leaves; and the ball counter never hides behind a side wall.
#include "game/shooting/ShootingFixture.h"

#include "engine/render/Render.h"
#include "game/shooting/AimGuide.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/AvailableBallsText.h"
#include "game/shooting/Character.h"
#include "game/shooting/HelpLine.h"

#include <cmath>

namespace game_test {
namespace {

class AimGuideTest : public ShootingFixture {
  protected:
    AimGuide& guide() { return *AimGuide::instance; }
    bool HelpLineShows() {
        const engine::Vector3 s = HelpLine::instance->transform().localScale();
        return s.x != 0 && s.y != 0;
    }
    bool SpritesOn() {
        return guide().line->enabled() && guide().ghost->enabled() && guide().rebound->enabled();
    }
    bool SpritesOff() {
        return !guide().line->enabled() && !guide().ghost->enabled() && !guide().rebound->enabled();
    }
};

TEST_F(AimGuideTest, ShowsOnExactlyTheFramesTheHelpLineShows) {
    StartOnEmptyField();
    ASSERT_NE(AimGuide::instance, nullptr);
    const engine::Vector2 at = LaunchPoint() + engine::Vector2{-1, 2};
    int shownFrames = 0, hiddenFrames = 0;
    auto check = [&](const char* phase) {
        EXPECT_EQ(guide().isShown(), HelpLineShows()) << phase;
        EXPECT_TRUE(guide().isShown() ? SpritesOn() : SpritesOff()) << phase;
        (guide().isShown() ? shownFrames : hiddenFrames) += 1;
    };
    for (int i = 0; i < 5; ++i, h->Frames(1))
        check("before the finger");
    PressAt(at);
    for (int i = 0; i < 40; ++i, h->Frames(1))
        check("finger held: the arrow grows");
    // A finger on the launch line's wrong side: no shot, the arrow shrinks away.
    engine::Input::Push(
        {engine::InputEvent::Type::pointerMove, ScreenOf(LaunchPoint() + engine::Vector2{0, -1})});
    for (int i = 0; i < 40; ++i, h->Frames(1))
        check("finger below the launch line");
    engine::Input::Push({engine::InputEvent::Type::pointerMove, ScreenOf(at)});
    for (int i = 0; i < 40; ++i, h->Frames(1))
        check("back above");
    ReleaseAt(at);
    for (int i = 0; i < 60; ++i, h->Frames(1))
        check("the volley flies");
    EXPECT_GT(shownFrames, 20);
    EXPECT_GT(hiddenFrames, 20);
}

struct ShotCase {
    const char* name;
    float degrees;
    // A brick to aim at (life 5, so that it stays), or none.
    bool brick;
    engine::Vector2 brickAt;
    const char* touches; // name of the object the guide says is met
};

// The fired ball's centre where it first touched: where its straight path from the
// launch point meets the straight path it leaves on (both known at step ends), and the
// direction it leaves in.
struct Touch {
    engine::Vector2 at, out;
};
std::optional<Touch> FirstTouch(engine::Vector2 origin, engine::Vector2 dir, engine::Vector2 p1,
                                engine::Vector2 v1) {
    // origin + dir s = p1 - v1 t  →  solve the 2 × 2 system.
    const float det = dir.x * v1.y - dir.y * v1.x;
    if (std::fabs(det) < 1e-9f) return std::nullopt;
    const engine::Vector2 d = p1 - origin;
    const float s = (d.x * v1.y - d.y * v1.x) / det;
    return Touch{origin + dir * s, v1 * (1.0f / v1.Magnitude())};
}

TEST_F(AimGuideTest, GhostBallAndReboundAreWhereTheFiredBallGoes) {
    const ShotCase cases[] = {
        {"right wall", -40, false, {}, "RightBound"},
        {"left wall, steep", 25, false, {}, "LeftBound"},
        {"ceiling, nearly straight up", 5, false, {}, "UpperBound"},
        {"brick face on, a little aside", -3, true, {0, 1.0f}, "Brick"},
        {"brick from the side, near its corner", -20, true, {1.2f, 0.4f}, "Brick"},
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartOnEmptyField();
        if (c.brick) {
            ASSERT_NE(Place(RowObject::ObjectType::BRICK, c.brickAt.x, c.brickAt.y, 5), nullptr);
            h->Frames(2);
        }
        const engine::Vector2 origin = LaunchPoint();
        const engine::Vector2 at = origin + Pointer::Direction(c.degrees) * 2.0f;
        PressAt(at);
        h->Frames(30);
        ASSERT_TRUE(guide().isShown());
        const AimGuide::Path path = *guide().shownPath();
        ASSERT_NE(path.collider, nullptr);
        EXPECT_EQ(path.collider->gameObject()->name(), c.touches);
        // The ghost ball is drawn where the path says.
        const engine::Vector3 ghostAt = guide().ghost->gameObject()->transform.position();
        EXPECT_NEAR(ghostAt.x, path.contact.x, 1e-5f);
        EXPECT_NEAR(ghostAt.y, path.contact.y, 1e-5f);

        ReleaseAt(at);
        h->Frames(1);
        // Follow the ball step by step until its direction changes: its first touch.
        const engine::Vector2 dir = Pointer::Direction(c.degrees);
        std::optional<Touch> touch;
        for (int step = 0; step < 600 && !touch; ++step) {
            h->Frames(1);
            auto balls = Balls();
            if (balls.empty()) continue;
            engine::Rigidbody2D* body = Body(balls[0]);
            const engine::Vector2 v = body->velocity();
            if (v.Magnitude() < 1e-3f) continue;
            const engine::Vector2 u = v * (1.0f / v.Magnitude());
            if (std::fabs(u.x - dir.x) + std::fabs(u.y - dir.y) > 1e-4f)
                touch = FirstTouch(origin, dir, engine::Vector2(balls[0]->transform().position()), v);
        }
        ASSERT_TRUE(touch.has_value()) << "the ball never turned";
        EXPECT_NEAR(touch->at.x, path.contact.x, 2e-3f);
        EXPECT_NEAR(touch->at.y, path.contact.y, 2e-3f);
        const engine::Vector2 drawnOut = path.reboundEnd - path.contact;
        const engine::Vector2 drawnDir = drawnOut * (1.0f / drawnOut.Magnitude());
        EXPECT_NEAR(drawnDir.x, touch->out.x, 1e-3f);
        EXPECT_NEAR(drawnDir.y, touch->out.y, 1e-3f);
        EXPECT_LE(drawnOut.Magnitude(), guide().reboundLength + 1e-4f);
        ASSERT_TRUE(RunVolleyOut());
    }
}

TEST_F(AimGuideTest, ReboundStopsWhereTheBallWouldTouchAgain) {
    // Aimed into the corner of the right wall and the ceiling: the rebound off the wall
    // meets the ceiling within its length.
    StartOnEmptyField();
    auto& t = Pointer::instance->transform();
    t.SetPosition({2.4f, t.position().y, 0});
    h->Frames(1);
    auto path = AimGuide::Trace({2.4f, 3.5f}, Pointer::Direction(-45), 0.11f, 40, 1.1f, nullptr);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->collider->gameObject()->name(), "RightBound");
    const float along = (path->reboundEnd - path->contact).Magnitude();
    EXPECT_LT(along, 1.1f - 0.05f) << "the rebound runs into the ceiling";
    // Its end is a ball's radius below the ceiling's lower face.
    EXPECT_NEAR(path->reboundEnd.y, GameSceneConfig{}.ceilingLowerFace - 0.11f, 1e-3f);
}

// The counter's side: right of the launch point unless its far edge would pass the
// wall there; then left (and the other way round for a counter placed on the left).
TEST(AvailableBallsTextPlacement, StaysOnItsSideUnlessAWallIsInTheWay) {
    struct Case {
        const char* name;
        float launchX, offset, halfWidth, x;
    };
    const float L = -2.7f, R = 2.7f;
    const Case cases[] = {
        {"middle", 0, 0.45f, 0.15f, 0.45f},
        {"near the right wall, still fits", 2.0f, 0.45f, 0.15f, 0.45f},
        {"exactly at the wall", 2.1f, 0.45f, 0.15f, 0.45f},
        {"against the right wall", 2.59f, 0.45f, 0.15f, -0.45f},
        {"placed left, against the left wall", -2.59f, -0.45f, 0.15f, 0.45f},
        {"placed left, middle", 0, -0.45f, 0.15f, -0.45f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AvailableBallsText::PlaceX(c.launchX, c.offset, c.halfWidth, L, R), c.x) << c.name;
}

TEST_F(AimGuideTest, BallCounterMovesInsideWhenTheLaunchPointIsAgainstTheRightWall) {
    StartOnEmptyField();
    ShootHandler::instance->ammos = 120; // a long label: "x120"
    auto* counter = AvailableBallsText::instance;
    ASSERT_NE(counter, nullptr);
    const float innerRight = GameBounds::instance->rightBoundSize().min().x;
    const float innerLeft = GameBounds::instance->leftBoundSize().max().x;
    for (float x : {0.0f, 2.0f, 2.59f, -2.59f}) {
        SCOPED_TRACE(x);
        // The launch point moves; the figure with its counter follows it.
        Pointer::instance->transform().SetPosition({x, LaunchPoint().y, 0});
        h->Frames(2);
        ASSERT_FLOAT_EQ(Character::instance->transform().position().x, x);
        const float cx = counter->transform().position().x;
        const float half = counter->halfWidth();
        EXPECT_GT(half, 0.2f);
        EXPECT_LE(cx + half, innerRight) << "behind the right wall";
        EXPECT_GE(cx - half, innerLeft) << "behind the left wall";
        if (x == 0.0f) {
            EXPECT_GT(cx, x) << "right of the launch point where there is room";
        }
    }
}

} // namespace
} // namespace game_test
