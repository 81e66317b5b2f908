// The swept-circle solver through the physics API: what the game's balls rely on.
#include "TestEngine.h"

#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

struct Touches : ComponentT<Touches> {
    int enters = 0, exits = 0, triggers = 0, triggerExits = 0;
    int entersThisFrame = 0;
    void OnCollision(const Collision&) override {
        ++enters;
        ++entersThisFrame;
    }
    void OnCollisionExit(const Collision&) override { ++exits; }
    void OnTrigger(Collider&) override { ++triggers; }
    void OnTriggerExit(Collider&) override { ++triggerExits; }
};

struct SweptCircleTest : ::testing::Test {
    HeadlessEngine h;
    Scene& scene() { return h.scene(); }

    SceneObject* Box(Vector2 pos, Vector2 size, bool kinematic = false, bool trigger = false,
                     float angle = 0) {
        auto hold = scene().HoldActivation();
        SceneObject* o = scene().CreateObject("box");
        o->transform.SetPosition(pos);
        o->transform.SetRotation(angle);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        box->isTrigger = trigger;
        if (kinematic) o->AddComponent<Rigidbody2D>()->bodyType = BodyType::kinematicBody;
        if (recordTouches) o->AddComponent<Touches>();
        return o;
    }
    // A ball as the game builds it: the body on the object, the collider on a child.
    Rigidbody2D* Ball(Vector2 pos, Vector2 velocity, uint16_t category = 1, uint16_t mask = 0xFFFF) {
        auto hold = scene().HoldActivation();
        SceneObject* o = scene().CreateObject("ball");
        o->transform.SetPosition(pos);
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->sweptCircle = true;
        rb->fixedRotation = true;
        rb->mass = 0.5f;
        rb->SetVelocity(velocity);
        if (recordTouches) o->AddComponent<Touches>();
        auto* circle = scene().CreateObject("collider", o)->AddComponent<CircleCollider2D>();
        circle->radius = RADIUS;
        circle->bounciness = 1;
        circle->categoryBits = category;
        circle->maskBits = mask;
        return rb;
    }
    static Touches* Rec(Component* c) { return c->gameObject()->GetComponent<Touches>(); }
    static Touches* Rec(SceneObject* o) { return o->GetComponent<Touches>(); }
    static constexpr float RADIUS = 0.11f;
    // Box and Ball give their objects a Touches recorder (which hears every contact).
    bool recordTouches = true;
};

// Fields of bricks (still, moving and turned) inside walls, balls from slow to far
// faster than repeated fast-forward makes them: at the end of every step no ball
// overlaps a box or has left the walls, a ball keeps its velocity to the bit in a step
// without a touch and its speed to float rounding over hundreds of touches, and every
// touch is one enter with one exit.
TEST_F(SweptCircleTest, FastBallsStayOutOfEveryBoxKeepTheirSpeedAndTouchOncePerTouch) {
    const float half = 2.7f, wall = 0.2f;
    Box({-half - wall / 2, 0}, {wall, 8 + 2 * wall});
    Box({half + wall / 2, 0}, {wall, 8 + 2 * wall});
    Box({0, 4 + wall / 2}, {2 * half + 2 * wall, wall});
    Box({0, -4 - wall / 2}, {2 * half + 2 * wall, wall});
    std::vector<SceneObject*> bricks;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            if ((r + c) % 2 == 0)
                bricks.push_back(Box({-2.3f + 0.76f * c, 3.4f - 0.76f * r}, {0.7f, 0.7f}, r % 3 == 1, false,
                                     r == 4 ? 30.0f : 0.0f));
    std::vector<Rigidbody2D*> balls;
    std::vector<float> speeds;
    for (int i = 0; i < 120; ++i) {
        const float speed = 13.3f * std::pow(2.0f, static_cast<float>(i % 8)); // up to ~1,700 units/s
        const float a = 0.37f * static_cast<float>(i);
        // Balls do not meet each other here, so each keeps its own speed.
        balls.push_back(
            Ball({-2.4f + 4.8f * std::fmod(0.618f * i, 1.0f), -3.5f + 2.5f * std::fmod(0.377f * i, 1.0f)},
                 Vector2{std::cos(a), std::sin(a)} * speed, 2, 1));
        speeds.push_back(speed);
    }
    std::vector<Vector2> before(balls.size());
    for (int frame = 0; frame < 240; ++frame) {
        for (size_t i = 0; i < balls.size(); ++i) {
            before[i] = balls[i]->velocity();
            Rec(balls[i])->entersThisFrame = 0;
        }
        if (frame % 60 == 30) // rows move down a little, as between volleys
            for (SceneObject* b : bricks)
                if (b->GetComponent<Rigidbody2D>()) b->transform.Translate({0, -0.01f, 0});
        h.Frames(1);
        for (size_t i = 0; i < balls.size(); ++i) {
            Rigidbody2D* rb = balls[i];
            ASSERT_TRUE(rb->carriedBySolver());
            const Vector2 p = rb->position();
            ASSERT_LT(std::fabs(p.x), half - RADIUS + 1e-3f) << "ball " << i << " frame " << frame;
            ASSERT_LT(std::fabs(p.y), 4 - RADIUS + 1e-3f) << "ball " << i << " frame " << frame;
            for (SceneObject* b : bricks) {
                // Distance from the centre to the (possibly turned) box.
                const Vector3 c = b->transform.position();
                const Vector2 local = math::Rotate(p - Vector2(c), -b->transform.rotation());
                const float dx = std::max(std::fabs(local.x) - 0.35f, 0.0f),
                            dy = std::max(std::fabs(local.y) - 0.35f, 0.0f);
                ASSERT_GT(std::hypot(dx, dy), RADIUS - 1e-3f)
                    << "ball " << i << " inside a brick, frame " << frame;
            }
            if (Rec(rb)->entersThisFrame == 0) {
                ASSERT_EQ(rb->velocity(), before[i]) << "ball " << i;
            }
        }
    }
    for (size_t i = 0; i < balls.size(); ++i) {
        EXPECT_NEAR(balls[i]->velocity().Magnitude(), speeds[i], speeds[i] * 1e-5f) << "ball " << i;
        EXPECT_GT(Rec(balls[i])->enters, 5) << "ball " << i;
        // Each exit comes a step after its enter: only the last step's are still open.
        EXPECT_EQ(Rec(balls[i])->enters - Rec(balls[i])->exits, Rec(balls[i])->entersThisFrame)
            << "ball " << i;
    }
}

// Two equal balls head-on: one enter and one exit on each side, the normal speeds are
// exchanged, and neither is moved by the other.
TEST_F(SweptCircleTest, BallsMeetingBounceOnceAndAreNotPushed) {
    Rigidbody2D* a = Ball({-1, 0}, {6, 0});
    Rigidbody2D* b = Ball({1, 0.05f}, {-2, 0});
    int frames = 0;
    while (Rec(a)->enters == 0 && frames++ < 60)
        h.Frames(1);
    ASSERT_EQ(Rec(a)->enters, 1);
    EXPECT_EQ(Rec(b)->enters, 1);
    EXPECT_LT(a->velocity().x, 0);
    EXPECT_GT(b->velocity().x, 0);
    const float momentum = a->velocity().x + b->velocity().x;
    EXPECT_NEAR(momentum, 4, 1e-4f);
    h.Frames(30);
    EXPECT_EQ(Rec(a)->enters, 1) << "they part and do not meet again";
    EXPECT_EQ(Rec(a)->exits, 1);
    EXPECT_EQ(Rec(b)->exits, 1);
}

// A ball fast enough to cross a trigger within one step still sets it off; a ball put
// inside a box (a teleport, the escape fix) comes out of it at the next step.
TEST_F(SweptCircleTest, TriggersSeeBallsCrossingWithinOneStepAndABallPutInsideABoxComesOut) {
    SceneObject* sensor = Box({0, 0}, {0.1f, 2}, true, true);
    Rigidbody2D* fast = Ball({-3, 0}, {600, 0});
    h.Frames(2);
    EXPECT_GT(fast->position().x, 3);
    EXPECT_EQ(Rec(sensor)->triggers, 1);
    EXPECT_EQ(Rec(sensor)->triggerExits, 1);
    EXPECT_EQ(Rec(fast)->triggers, 1);

    SceneObject* brick = Box({0, 10}, {1, 1}, true);
    Rigidbody2D* ball = Ball({5, 10}, {0, 1});
    h.Frames(1);
    ball->MovePosition({0.1f, 10.2f});
    h.Frames(1);
    const Vector2 p = ball->position() - Vector2(brick->transform.position());
    EXPECT_GT(std::max(std::fabs(p.x), std::fabs(p.y)), 0.5f + RADIUS - 1e-3f);
    EXPECT_EQ(Rec(brick)->enters, 1);
}

// The body leaves the solver when it stops being a simulated dynamic circle, and Box2D
// carries it on from where the solver left it.
TEST_F(SweptCircleTest, ABallHandsOverToBox2DWhereItIs) {
    Rigidbody2D* ball = Ball({0, 0}, {3, 0});
    h.Frames(10);
    ASSERT_TRUE(ball->carriedBySolver());
    const Vector2 at = ball->position();
    ball->SetBodyType(BodyType::kinematicBody);
    EXPECT_FALSE(ball->carriedBySolver());
    EXPECT_EQ(ball->position(), at);
    ball->SetBodyType(BodyType::dynamicBody);
    ball->SetSimulated(false);
    EXPECT_FALSE(ball->carriedBySolver());
    ball->SetSimulated(true);
    EXPECT_TRUE(ball->carriedBySolver());
    h.Frames(1);
    EXPECT_NEAR(ball->position().x, at.x + 3.0f / 60.0f, 1e-4f);
}

} // namespace

// Exits of touches that end in the same step go out in turn: a listener that an
// earlier exit's callback adds hears the later ones, though nobody listened to them
// when they began.
TEST_F(SweptCircleTest, AListenerAddedByAnExitHearsTheLaterExitsOfTheStep) {
    struct ExitThen : ComponentT<ExitThen> {
        std::function<void()> then;
        void OnCollisionExit(const Collision&) override {
            if (then) std::exchange(then, nullptr)();
        }
    };
    struct Exits : ComponentT<Exits> {
        int exits = 0;
        void OnCollisionExit(const Collision&) override { ++exits; }
    };
    recordTouches = false; // nobody hears the touches but what the test adds
    Box({1, 0}, {0.2f, 2});
    SceneObject* laterWall = Box({1, 5}, {0.2f, 2});
    SceneObject* first = Ball({0, 0}, {3, 0})->gameObject(); // first in the solver: its touch ends first
    Ball({0, 5}, {3, 0});
    Exits* late = nullptr;
    first->AddComponent<ExitThen>()->then = [&] { late = laterWall->AddComponent<Exits>(); };
    h.Frames(40);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->exits, 1);
}

namespace {

// The first touch a ball's object hears: the contact normal (from the box towards the
// ball) and point, and what the box hears of the same touch.
struct FirstTouch : ComponentT<FirstTouch> {
    bool touched = false;
    Vector2 normal, point;
    int count = 0;
    void OnCollision(const Collision& c) override {
        ++count;
        if (touched || c.contacts.empty()) return;
        touched = true;
        normal = c.contacts[0].normal;
        point = c.contacts[0].point;
    }
};

} // namespace

// Faces and corners of still and turned boxes: the normal each side is told points from
// the other side towards it, the ball turns about that normal (restitution 1, no
// friction), the contact point lies on the box's outline, and a ball that passes a
// corner by a hair touches nothing.
TEST_F(SweptCircleTest, ContactNormalsPointAwayFromTheFaceOrCornerHitAndTheBallTurnsAboutThem) {
    const float r = RADIUS, s = std::sqrt(0.5f);
    // Just within a ball's reach below the bottom face's line: the path meets the corner.
    const float dy = 0.05f, dx = std::sqrt(r * r - dy * dy);
    struct Case {
        const char* what;
        float angle; // the box's rotation, degrees
        Vector2 from, velocity;
        bool touches;
        Vector2 normal; // seen by the ball
    };
    const std::vector<Case> cases = {
        {"left face", 0, {-2, 0}, {6, 0}, true, {-1, 0}},
        {"right face", 0, {2, 0.2f}, {-6, 0}, true, {1, 0}},
        {"top face", 0, {0.1f, 2}, {0, -6}, true, {0, 1}},
        {"bottom face", 0, {-0.3f, -2}, {0, 6}, true, {0, -1}},
        {"left face at a slant", 0, {-2, -0.3f}, {6, 1}, true, {-1, 0}},
        {"the lower left corner, head on", 0, {-2, -2}, {4, 4}, true, {-s, -s}},
        {"the lower left corner, from the side", 0, {-2, -0.5f - dy}, {6, 0}, true, {-dx / r, -dy / r}},
        {"past the corner by a hair", 0, {-2, -0.5f - r - 0.01f}, {6, 0}, false, {}},
        {"a box turned 45 degrees: its left corner", 45, {-2, 0}, {6, 0}, true, {-1, 0}},
        {"a box turned 30 degrees: a face, head on",
         30,
         {1, -std::sqrt(3.0f)},
         {-3, 3 * std::sqrt(3.0f)},
         true,
         {0.5f, -std::sqrt(3.0f) / 2}},
        {"a box turned 30 degrees: the same face at a slant",
         30,
         {1.6f, -std::sqrt(3.0f)},
         {-6, 3 * std::sqrt(3.0f)},
         true,
         {0.5f, -std::sqrt(3.0f) / 2}},
    };
    recordTouches = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessEngine fresh;
        FirstTouch *boxSide = nullptr, *ballSide = nullptr;
        Rigidbody2D* rb = nullptr;
        {
            auto hold = fresh.scene().HoldActivation();
            SceneObject* box = fresh.scene().CreateObject("box");
            box->transform.SetRotation(c.angle);
            box->AddComponent<BoxCollider2D>()->size = {1, 1};
            box->AddComponent<Rigidbody2D>()->bodyType = BodyType::kinematicBody;
            boxSide = box->AddComponent<FirstTouch>();
            SceneObject* o = fresh.scene().CreateObject("ball");
            o->transform.SetPosition(c.from);
            rb = o->AddComponent<Rigidbody2D>();
            rb->sweptCircle = true;
            rb->fixedRotation = true;
            rb->SetVelocity(c.velocity);
            ballSide = o->AddComponent<FirstTouch>();
            auto* circle = fresh.scene().CreateObject("collider", o)->AddComponent<CircleCollider2D>();
            circle->radius = r;
            circle->bounciness = 1;
        }
        for (int i = 0; i < 60 && !ballSide->touched; ++i)
            fresh.Frames(1);
        ASSERT_EQ(ballSide->touched, c.touches);
        EXPECT_EQ(boxSide->touched, c.touches);
        if (!c.touches) continue;
        EXPECT_EQ(ballSide->count, 1) << "one touch";
        EXPECT_NEAR(ballSide->normal.x, c.normal.x, 1e-3f);
        EXPECT_NEAR(ballSide->normal.y, c.normal.y, 1e-3f);
        EXPECT_NEAR(boxSide->normal.x, -c.normal.x, 1e-3f) << "the box is told the opposite";
        EXPECT_NEAR(boxSide->normal.y, -c.normal.y, 1e-3f);
        // The reflection about the normal: v' = v - 2 (v.n) n.
        const Vector2 v = c.velocity, n = c.normal;
        const float vn = v.x * n.x + v.y * n.y;
        EXPECT_NEAR(rb->velocity().x, v.x - 2 * vn * n.x, 1e-3f);
        EXPECT_NEAR(rb->velocity().y, v.y - 2 * vn * n.y, 1e-3f);
        // The point is on the outline (in the box's frame, on the edge of the unit square).
        const float a = c.angle * 3.14159265f / 180, ca = std::cos(a), sa = std::sin(a);
        const Vector2 p = ballSide->point;
        const float lx = ca * p.x + sa * p.y, ly = -sa * p.x + ca * p.y;
        EXPECT_NEAR(std::max(std::fabs(lx), std::fabs(ly)), 0.5f, 2e-3f) << p.x << ", " << p.y;
        EXPECT_LE(std::min(std::fabs(lx), std::fabs(ly)), 0.5f + 2e-3f);
    }
}
