// Balls whose colliders are `bounceOnce`: the solver answers a pair's first meeting
// itself (the bounce, the ignored pair, the meeting count) and delivers no contact.
#include "TestEngine.h"

#include "engine/physics/Physics.h"
#include "engine/physics/SweptCircles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

struct Heard : ComponentT<Heard> {
    int enters = 0, exits = 0;
    void OnCollision(const Collision&) override { ++enters; }
    void OnCollisionExit(const Collision&) override { ++exits; }
};

struct BounceOnceTest : ::testing::Test {
    HeadlessEngine h;
    static constexpr float RADIUS = 0.11f;

    // A ball as the game builds it: the body on the object, the collider on a child.
    Rigidbody2D* Ball(Vector2 pos, Vector2 velocity, bool once = true) {
        auto hold = h.scene().HoldActivation();
        SceneObject* o = h.scene().CreateObject("ball");
        o->transform.SetPosition(pos);
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->sweptCircle = true;
        rb->fixedRotation = true;
        rb->mass = 0.5f;
        rb->SetVelocity(velocity);
        o->AddComponent<Heard>();
        auto* circle = h.scene().CreateObject("collider", o)->AddComponent<CircleCollider2D>();
        circle->radius = RADIUS;
        circle->bounciness = 1;
        circle->bounceOnce = once;
        return rb;
    }
    void Walls(float half) {
        auto hold = h.scene().HoldActivation();
        for (int side = 0; side < 4; ++side) {
            SceneObject* o = h.scene().CreateObject("wall");
            const bool vertical = side < 2;
            const float s = side % 2 ? 1.0f : -1.0f;
            o->transform.SetPosition(vertical ? Vector2{s * (half + 0.1f), 0}
                                              : Vector2{0, s * (half + 0.1f)});
            o->AddComponent<BoxCollider2D>()->size =
                vertical ? Vector2{0.2f, 2 * half + 0.4f} : Vector2{2 * half + 0.4f, 0.2f};
        }
    }
    static Collider* Coll(Rigidbody2D* rb) { return rb->attachedColliders().at(0); }
    static Heard* Ear(Rigidbody2D* rb) { return rb->gameObject()->GetComponent<Heard>(); }
};

// Head-on: the pair bounces (normal speeds exchanged, momentum kept), is ignored from
// then on, each side counts one meeting, and nobody hears a contact; they part and the
// second time their paths cross nothing happens.
TEST_F(BounceOnceTest, APairBouncesOnceCountsOneMeetingAndDeliversNoContact) {
    Rigidbody2D* a = Ball({-1, 0}, {6, 0});
    Rigidbody2D* b = Ball({1, 0.05f}, {-2, 0});
    for (int frame = 0; frame < 60 && Coll(a)->meetings() == 0; ++frame)
        h.Frames(1);
    ASSERT_EQ(Coll(a)->meetings(), 1u);
    EXPECT_EQ(Coll(b)->meetings(), 1u);
    EXPECT_TRUE(Physics2D::IsIgnored(Coll(a), Coll(b)));
    EXPECT_LT(a->velocity().x, 0);
    EXPECT_GT(b->velocity().x, 0);
    EXPECT_NEAR(a->velocity().x + b->velocity().x, 4, 1e-4f);
    // Turned round: they cross again, through each other.
    a->SetVelocity({6, 0});
    b->SetVelocity({-2, 0});
    h.Frames(60);
    EXPECT_EQ(Coll(a)->meetings(), 1u);
    EXPECT_GT(a->position().x, b->position().x) << "the ignored pair passed through";
    EXPECT_EQ(Ear(a)->enters + Ear(a)->exits + Ear(b)->enters + Ear(b)->exits, 0);
}

// A bounce-once ball meeting an ordinary one is an ordinary contact: one enter and one
// exit on each side, no meeting counted, the pair not ignored.
TEST_F(BounceOnceTest, ABounceOnceBallMeetingAnOrdinaryOneIsAnOrdinaryContact) {
    Rigidbody2D* a = Ball({-1, 0}, {6, 0}, true);
    Rigidbody2D* b = Ball({1, 0.05f}, {-2, 0}, false);
    h.Frames(40);
    EXPECT_EQ(Ear(a)->enters, 1);
    EXPECT_EQ(Ear(b)->enters, 1);
    EXPECT_EQ(Ear(a)->exits, 1);
    EXPECT_EQ(Coll(a)->meetings(), 0u);
    EXPECT_FALSE(Physics2D::IsIgnored(Coll(a), Coll(b)));
}

// A crowd in a small box for seconds: each ball's meeting count is the number of
// other balls it is ignored with (every pair met at most once, each meeting counted
// in its step), no ball leaves the box, and only the walls are heard.
TEST_F(BounceOnceTest, InACrowdEveryPairMeetsAtMostOnce) {
    const float half = 1.0f;
    Walls(half);
    std::vector<Rigidbody2D*> balls;
    for (int i = 0; i < 40; ++i) {
        const float a = 0.7f * static_cast<float>(i);
        balls.push_back(
            Ball({-0.8f + 1.6f * std::fmod(0.618f * i, 1.0f), -0.8f + 1.6f * std::fmod(0.377f * i, 1.0f)},
                 Vector2{std::cos(a), std::sin(a)} * 7.0f));
    }
    uint64_t steps = 0;
    for (int frame = 0; frame < 240; ++frame) {
        h.Frames(1);
        steps += 1;
        for (Rigidbody2D* rb : balls) {
            ASSERT_LE(std::fabs(rb->position().x), half - RADIUS + 1e-3f) << "frame " << frame;
            ASSERT_LE(std::fabs(rb->position().y), half - RADIUS + 1e-3f);
        }
    }
    int pairs = 0;
    for (size_t i = 0; i < balls.size(); ++i) {
        uint32_t partners = 0;
        for (size_t j = 0; j < balls.size(); ++j)
            if (i != j && Physics2D::IsIgnored(Coll(balls[i]), Coll(balls[j]))) ++partners;
        // A step may bring a ball more than one meeting: the count is of steps.
        EXPECT_LE(Coll(balls[i])->meetings(), partners) << "ball " << i;
        EXPECT_GT(Coll(balls[i])->meetings(), 0u) << "ball " << i;
        pairs += static_cast<int>(partners);
    }
    EXPECT_GT(pairs / 2, 100) << "the crowd met often";
    for (Rigidbody2D* rb : balls)
        EXPECT_GT(Ear(rb)->enters, 0) << "walls are heard";
}

// The solver on its own: two bounce-once balls set their bit in the pair slots; a
// ball without a slot has its meeting listed instead; either way no hit.
struct SlotFilter final : SweptCircleSolver::PairFilter {
    mutable PairBits bits;
    bool Ignored(const Collider*, const Collider*) const override { return false; }
    const PairBits& Slots() const override { return bits; }
    PairBits& MutableSlots() const override { return bits; }
    bool IgnoredIds(uint64_t, uint64_t) const override { return false; }
};

TEST(SweptCircleSolverBounceOnce, FirstMeetingsGoToTheSlotsOrToTheListNeverToTheHits) {
    struct Case {
        bool onceA, onceB, slotA, slotB;
        bool bit, listed, hit;
    } cases[] = {
        {true, true, true, true, true, false, false},   {true, true, true, false, false, true, false},
        {true, true, false, false, false, true, false}, {true, false, true, true, false, false, true},
        {false, false, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onceA << c.onceB << c.slotA << c.slotB);
        SlotFilter filter;
        const int sa = filter.bits.Acquire(), sb = filter.bits.Acquire();
        SweptCircleSolver solver;
        SweptBall a, b;
        a.position = {-0.1f, 0};
        a.velocity = {1, 0};
        b.position = {0.1f, 0};
        b.velocity = {-1, 0};
        a.radius = b.radius = 0.11f;
        a.restitution = b.restitution = 1;
        a.bounceOnce = c.onceA;
        b.bounceOnce = c.onceB;
        a.pairSlot = c.slotA ? sa : -1;
        b.pairSlot = c.slotB ? sb : -1;
        solver.balls = {a, b};
        solver.Step(1.0f / 600, filter);
        EXPECT_EQ(filter.bits.Test(sa, sb), c.bit);
        EXPECT_EQ(solver.onceMeetings.size(), c.listed ? 1u : 0u);
        EXPECT_EQ(solver.hits.size(), c.hit ? 1u : 0u);
        const bool once = c.onceA && c.onceB;
        EXPECT_EQ(solver.metOnce, (std::vector<uint8_t>{once, once}));
        EXPECT_LT(solver.balls[0].velocity.x, 0) << "they bounced";
        EXPECT_GT(solver.balls[1].velocity.x, 0);
        // The next step: the pair overlaps still, approaching again; an ignored pair
        // stays quiet, the others may meet again.
        solver.balls[0].velocity = {1, 0};
        solver.balls[1].velocity = {-1, 0};
        solver.Step(1.0f / 600, filter);
        if (c.bit) {
            EXPECT_TRUE(solver.hits.empty());
            EXPECT_EQ(solver.metOnce, (std::vector<uint8_t>{0, 0}));
        }
    }
}

} // namespace
