#include "TestEngine.h"

#include "engine/physics/PairBits.h"
#include "engine/physics/Physics.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

constexpr float STEP = 1.0f / 60.0f;

// Records the contact callbacks its object receives, in order.
struct Recorder : ComponentT<Recorder> {
    std::vector<std::string> log;
    std::optional<Collision> firstHit;
    std::function<void(Recorder&, const Collision&)> onHit;
    void OnCollision(const Collision& c) override {
        log.push_back("hit " + c.gameObject->name());
        if (!firstHit) firstHit = c;
        if (onHit) onHit(*this, c);
    }
    void OnCollisionExit(const Collision& c) override { log.push_back("unhit " + c.gameObject->name()); }
    void OnTrigger(Collider& other) override { log.push_back("enter " + other.gameObject()->name()); }
    void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.gameObject()->name()); }
};

int Count(const std::vector<std::string>& log, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

// Every test runs twice: with balls carried by Box2D and by the swept-circle solver.
struct PhysicsTest : ::testing::TestWithParam<bool> {
    HeadlessEngine h;
    static bool Swept() { return GetParam(); }
    Scene& scene() { return h.scene(); }
    PhysicsWorld& world() { return h.engine.physics(); }

    // A box collider; with a body type, also a Rigidbody2D (added after the collider,
    // so the body has to adopt it).
    SceneObject* Box(const std::string& name, Vector2 pos, Vector2 size, bool trigger = false,
                     std::optional<BodyType> body = {}) {
        auto hold = scene().HoldActivation();
        SceneObject* o = scene().CreateObject(name);
        o->transform.SetPosition(pos);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        box->isTrigger = trigger;
        if (body) o->AddComponent<Rigidbody2D>()->bodyType = *body;
        if (recorders) o->AddComponent<Recorder>();
        return o;
    }

    // A ball as the game builds it: the body on the object, the collider on a child.
    SceneObject* Ball(const std::string& name, Vector2 pos, Vector2 velocity, float radius = 0.1f) {
        auto hold = scene().HoldActivation();
        SceneObject* o = scene().CreateObject(name);
        o->transform.SetPosition(pos);
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetVelocity(velocity);
        rb->sweptCircle = Swept();
        if (recorders) o->AddComponent<Recorder>();
        SceneObject* child = scene().CreateObject(name + "Collider", o);
        auto* circle = child->AddComponent<CircleCollider2D>();
        circle->radius = radius;
        circle->bounciness = 1;
        circle->friction = 0;
        if (recorders) child->AddComponent<Recorder>();
        return o;
    }

    // Four static walls around the square of half size `half` centred at `c`.
    void Walls(Vector2 c, float half) {
        const float t = 0.2f;
        Box("left", c + Vector2{-half - t / 2, 0}, {t, 2 * half + 2 * t});
        Box("right", c + Vector2{half + t / 2, 0}, {t, 2 * half + 2 * t});
        Box("top", c + Vector2{0, half + t / 2}, {2 * half + 2 * t, t});
        Box("bottom", c + Vector2{0, -half - t / 2}, {2 * half + 2 * t, t});
    }

    // Two balls on one line in a closed box would meet again and again; ignoring the
    // pair in the first contact callback (as the game does) makes it the only one.
    // Runs two seconds and returns the balls (a, b).
    std::pair<SceneObject*, SceneObject*> TwoBallsIgnoringEachOtherBounceOnce() {
        Walls({0, 0}, 1);
        SceneObject* a = Ball("a", {-0.5f, 0}, {3, 0});
        SceneObject* b = Ball("b", {0.5f, 0}, {-3, 0});
        Rec(a)->onHit = [this, a, b](Recorder&, const Collision& hit) {
            if (hit.rigidbody == Body(b)) Physics2D::IgnoreCollision(BallCollider(a), hit.otherCollider);
        };
        h.Frames(120);
        EXPECT_EQ(Count(Rec(a)->log, "hit b"), 1);
        EXPECT_EQ(Count(Rec(b)->log, "hit a"), 1);
        EXPECT_GE(Count(Rec(a)->log, "hit left"), 2) << "the balls stopped bouncing";
        return {a, b};
    }

    // Box and Ball give their objects a Recorder (which hears every contact).
    bool recorders = true;

    static Rigidbody2D* Body(SceneObject* o) { return o->GetComponent<Rigidbody2D>(); }
    static Recorder* Rec(SceneObject* o) { return o->GetComponent<Recorder>(); }
    static SceneObject* Child(SceneObject* ball) { return ball->children()[0]; }
    static CircleCollider2D* BallCollider(SceneObject* ball) {
        return Child(ball)->GetComponent<CircleCollider2D>();
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Carriers, PhysicsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "SweptSolver" : "Box2D";
                         });

// The launch arithmetic: a force acts for exactly one step, whatever the collider size,
// also right after the body was switched from kinematic to dynamic through its field.
TEST_P(PhysicsTest, AddForceChangesSpeedByForceTimesStepOverMassForOneStepOnly) {
    struct Case {
        float mass, radius;
        Vector2 force;
        bool fromKinematic;
    };
    const Case cases[] = {
        {1, 0.1f, {400, 0}, false}, {2.5f, 2.0f, {0, -30}, false}, {0.5f, 0.1f, {12, 16}, true}};
    float x = 0;
    for (const Case& c : cases) {
        SceneObject* ball = Ball("ball", {x += 20, 0}, {}, c.radius);
        Rigidbody2D* rb = Body(ball);
        rb->mass = c.mass;
        if (c.fromKinematic) {
            rb->SetBodyType(BodyType::kinematicBody);
            h.Frames(1);
            rb->bodyType = BodyType::dynamicBody;
        }
        rb->AddForce(c.force);
        h.Frames(1);
        Vector2 expected = c.force * (STEP / c.mass);
        EXPECT_NEAR(rb->velocity().x, expected.x, 1e-4f) << "mass " << c.mass;
        EXPECT_NEAR(rb->velocity().y, expected.y, 1e-4f) << "mass " << c.mass;
        h.Frames(3);
        EXPECT_NEAR(rb->velocity().x, expected.x, 1e-4f) << "the force acted again, mass " << c.mass;
        EXPECT_NEAR(rb->velocity().y, expected.y, 1e-4f) << "the force acted again, mass " << c.mass;
    }
}

// Restitution 1 and friction 0 keep a ball's speed over many bounces, slow balls included.
TEST_P(PhysicsTest, ElasticBallKeepsItsSpeedOverManyBounces) {
    struct Case {
        float speed, half;
    };
    const Case cases[] = {{0.5f, 0.5f}, {8, 2.7f}, {30, 2.7f}};
    std::vector<SceneObject*> balls;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Vector2 centre{20.0f * static_cast<float>(i), 0};
        Walls(centre, cases[i].half);
        balls.push_back(Ball("ball", centre + Vector2{0.1f, 0.05f}, Vector2{0.6f, 0.8f} * cases[i].speed));
    }
    for (int frame = 0; frame < 1200; ++frame) {
        h.Frames(1);
        for (size_t i = 0; i < balls.size(); ++i) {
            Vector2 off = Body(balls[i])->position() - Vector2{20.0f * static_cast<float>(i), 0};
            ASSERT_LT(std::max(std::fabs(off.x), std::fabs(off.y)), cases[i].half)
                << "left the box, case " << i;
        }
    }
    for (size_t i = 0; i < balls.size(); ++i) {
        EXPECT_GE(Count(Rec(balls[i])->log, "hit"), 10) << "case " << i;
        // The solver keeps an elastic ball's speed to float rounding.
        EXPECT_NEAR(Body(balls[i])->velocity().Magnitude(), cases[i].speed,
                    cases[i].speed * (Swept() ? 1e-5f : 1e-3f))
            << "case " << i;
        EXPECT_EQ(Body(balls[i])->carriedBySolver(), Swept());
    }
}

// Every pair kind reports its enter once and its exit once, to both sides: the
// collider's object and the body's object on the ball's side.
TEST_P(PhysicsTest, ContactsAndTriggersReachBothSidesOncePerContact) {
    enum class Mover { ball, kinematicBox, kinematicSensor };
    struct Case {
        const char* name;
        Mover mover;
        std::optional<BodyType> targetBody;
        bool targetTrigger;
    };
    const Case cases[] = {
        {"ball vs static wall", Mover::ball, {}, false},
        {"ball vs kinematic box", Mover::ball, BodyType::kinematicBody, false},
        {"ball vs static sensor", Mover::ball, {}, true},
        {"ball vs kinematic sensor", Mover::ball, BodyType::kinematicBody, true},
        {"kinematic box into static sensor", Mover::kinematicBox, {}, true},
        {"kinematic box into kinematic sensor", Mover::kinematicBox, BodyType::kinematicBody, true},
        {"kinematic sensor over kinematic box", Mover::kinematicSensor, BodyType::kinematicBody, false},
    };
    struct Run {
        SceneObject* mover;
        SceneObject* target;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        float y = 10.0f * static_cast<float>(i);
        SceneObject* target = Box("target", {0, y}, {0.5f, 2}, c.targetTrigger, c.targetBody);
        SceneObject* mover = c.mover == Mover::ball
                                 ? Ball("mover", {-2, y}, {4, 0})
                                 : Box("mover", {-2, y}, {0.3f, 0.3f}, c.mover == Mover::kinematicSensor,
                                       BodyType::kinematicBody);
        runs.push_back({mover, target});
    }
    for (int frame = 0; frame < 90; ++frame) {
        for (size_t i = 0; i < runs.size(); ++i)
            if (cases[i].mover != Mover::ball) runs[i].mover->transform.Translate({0.05f, 0, 0});
        h.Frames(1);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        bool trigger = c.targetTrigger || c.mover == Mover::kinematicSensor;
        std::vector<std::string> expectMover = trigger
                                                   ? std::vector<std::string>{"enter target", "exit target"}
                                                   : std::vector<std::string>{"hit target", "unhit target"};
        std::vector<std::string> expectTarget =
            trigger ? std::vector<std::string>{"enter moverCollider", "exit moverCollider"}
                    : std::vector<std::string>{"hit moverCollider", "unhit moverCollider"};
        if (c.mover != Mover::ball)
            expectTarget = trigger ? std::vector<std::string>{"enter mover", "exit mover"}
                                   : std::vector<std::string>{"hit mover", "unhit mover"};
        EXPECT_EQ(Rec(runs[i].mover)->log, expectMover) << c.name;
        EXPECT_EQ(Rec(runs[i].target)->log, expectTarget) << c.name;
        if (c.mover == Mover::ball) {
            EXPECT_EQ(Rec(Child(runs[i].mover))->log, expectMover) << c.name;
        }
    }
    // What one side of a solid contact sees: the other side, the normal from it towards
    // this side, and the other's velocity minus this one's.
    const Collision& ball = *Rec(runs[0].mover)->firstHit;
    EXPECT_EQ(ball.gameObject, runs[0].target);
    EXPECT_EQ(ball.rigidbody, nullptr);
    EXPECT_EQ(ball.collider, BallCollider(runs[0].mover));
    ASSERT_FALSE(ball.contacts.empty());
    EXPECT_NEAR(ball.contacts[0].normal.x, -1, 1e-4f);
    EXPECT_NEAR(ball.relativeVelocity.x, -4, 1e-3f);
    const Collision& wall = *Rec(runs[0].target)->firstHit;
    EXPECT_EQ(wall.rigidbody, Body(runs[0].mover));
    EXPECT_EQ(wall.gameObject, Child(runs[0].mover));
    ASSERT_FALSE(wall.contacts.empty());
    EXPECT_NEAR(wall.contacts[0].normal.x, 1, 1e-4f);
    EXPECT_NEAR(wall.relativeVelocity.x, 4, 1e-3f);
}

// A box inside a trigger that changes body type or has its collider rebuilt (switched
// off and on between two steps) restarts the contact, as Box2D does for solid pairs:
// enter, exit, enter, and the exit when it leaves. Box2D and the kinematic overlap
// test hand the pair over to each other without a doubled or a lost event.
TEST_P(PhysicsTest, TriggerContactRestartsCleanlyAcrossBodyTypeChanges) {
    enum class Change { kinematicToDynamic, dynamicToKinematic, colliderOffOn };
    const Change changes[] = {Change::kinematicToDynamic, Change::dynamicToKinematic, Change::colliderOffOn};
    std::vector<SceneObject*> boxes;
    for (size_t i = 0; i < std::size(changes); ++i) {
        float y = 10.0f * static_cast<float>(i);
        Box("sensor", {0, y}, {2, 2}, true);
        BodyType start =
            changes[i] == Change::dynamicToKinematic ? BodyType::dynamicBody : BodyType::kinematicBody;
        boxes.push_back(Box("box", {0, y}, {0.5f, 0.5f}, false, start));
    }
    h.Frames(5);
    for (size_t i = 0; i < boxes.size(); ++i) {
        Rigidbody2D* rb = Body(boxes[i]);
        switch (changes[i]) {
        case Change::kinematicToDynamic:
            rb->bodyType = BodyType::dynamicBody;
            break;
        case Change::dynamicToKinematic:
            rb->SetBodyType(BodyType::kinematicBody);
            break;
        case Change::colliderOffOn:
            boxes[i]->GetComponent<Collider>()->SetEnabled(false);
            boxes[i]->GetComponent<Collider>()->SetEnabled(true);
            break;
        }
    }
    h.Frames(5);
    for (SceneObject* box : boxes)
        box->transform.Translate({5, 0, 0});
    h.Frames(5);
    for (size_t i = 0; i < boxes.size(); ++i) {
        std::vector<std::string> expected = {"enter sensor", "exit sensor", "enter sensor", "exit sensor"};
        EXPECT_EQ(Rec(boxes[i])->log, expected) << "case " << i;
    }
}

// An ignored pair passes through from the next step on; un-ignoring restores contacts.
TEST_P(PhysicsTest, IgnoredPairPassesThroughFromTheNextStep) {
    // A ball told to ignore a wall flies through it.
    SceneObject* wall = Box("wall", {0, 10}, {0.2f, 4});
    SceneObject* c = Ball("c", {-1, 10}, {3, 0});
    Physics2D::IgnoreCollision(BallCollider(c), wall->GetComponent<Collider>());
    EXPECT_TRUE(Physics2D::IsIgnored(wall->GetComponent<Collider>(), BallCollider(c)));

    auto [a, b] = TwoBallsIgnoringEachOtherBounceOnce();
    EXPECT_EQ(Count(Rec(wall)->log, "hit"), 0);
    EXPECT_GT(Body(c)->position().x, 1);

    Rec(a)->onHit = nullptr;
    Physics2D::IgnoreCollision(BallCollider(a), BallCollider(b), false);
    h.Frames(60);
    EXPECT_GE(Count(Rec(a)->log, "hit b"), 2) << "contacts were not restored";
}

// A fast ball never passes through a thin wall or box, and keeps its speed
// (no clipping by Box2D's per-step travel limit).
TEST_P(PhysicsTest, FastBallDoesNotTunnelThroughThinStaticOrKinematicBoxes) {
    const std::optional<BodyType> kinds[] = {std::nullopt, BodyType::kinematicBody};
    std::vector<SceneObject*> balls;
    for (int i = 0; i < 2; ++i) {
        float y = 10.0f * static_cast<float>(i);
        Box("thin", {5, y}, {0.05f, 2}, false, kinds[i]);
        balls.push_back(Ball("ball", {0, y}, {200, 0}));
    }
    bool bounced[2] = {false, false};
    for (int frame = 0; frame < 20; ++frame) {
        h.Frames(1);
        for (int i = 0; i < 2; ++i) {
            ASSERT_LT(Body(balls[i])->position().x, 5.0f) << "tunnelled, case " << i;
            bounced[i] = bounced[i] || Body(balls[i])->velocity().x < 0;
        }
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(bounced[i]) << "case " << i;
        EXPECT_NEAR(Body(balls[i])->velocity().Magnitude(), 200, 0.1f) << "case " << i;
    }
    // Box2D needs sub-steps for such speeds; the solver is exact in one.
    EXPECT_EQ(world().lastSubSteps() > 1, !Swept());
}

// Callbacks may destroy, disable or deactivate what they touch, also while more
// contacts of the same step are still to be delivered.
TEST_P(PhysicsTest, ChangingObjectsInContactCallbacksIsSafe) {
    enum class Action { destroyObject, disableCollider, deactivateObject, destroyOtherBall };
    struct Case {
        Action action;
        int brickHits; // two balls hit the brick in the same step
    };
    // A destroyed object stays until the frame's destruction point, so it still gets
    // the second contact; a disabled collider does not.
    const Case cases[] = {{Action::destroyObject, 2},
                          {Action::disableCollider, 1},
                          {Action::deactivateObject, 1},
                          {Action::destroyOtherBall, 2}};
    std::vector<int> hits(std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        float y = 10.0f * static_cast<float>(i);
        SceneObject* brick = Box("brick", {0, y}, {0.5f, 0.5f}, false, BodyType::kinematicBody);
        Ball("ball", {-1, y}, {3, 0});
        Ball("ball", {1, y}, {-3, 0});
        Action action = cases[i].action;
        Rec(brick)->onHit = [this, action, &hits, i](Recorder& r, const Collision& c) {
            ++hits[i];
            switch (action) {
            case Action::destroyObject:
                scene().Destroy(r.gameObject());
                break;
            case Action::disableCollider:
                r.GetComponent<Collider>()->SetEnabled(false);
                break;
            case Action::deactivateObject:
                r.gameObject()->SetActive(false);
                break;
            case Action::destroyOtherBall:
                scene().Destroy(c.rigidbody->gameObject());
                break;
            }
        };
    }
    EXPECT_EQ(world().bodyCount(), 3 * static_cast<int>(std::size(cases))); // brick and two balls each
    h.Frames(40);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(hits[i], cases[i].brickHits) << "case " << i;
    // Left: 2 balls (destroyed brick), 2 balls + the disabled brick's body,
    // 2 balls (deactivated brick), the brick (both balls destroyed).
    EXPECT_EQ(world().bodyCount(), 2 + 3 + 2 + 1);
}

// Game code moves objects through their transforms: bodies, static colliders and
// colliders on children of a body follow before the next step.
TEST_P(PhysicsTest, BodiesAndCollidersFollowTheirTransforms) {
    SceneObject* dyn = Ball("dyn", {0, 0}, {1, 0});
    SceneObject* kin = Box("kin", {0, 5}, {1, 1}, false, BodyType::kinematicBody);
    SceneObject* wall = Box("wall", {0, 10}, {1, 1});
    h.Frames(2);
    dyn->transform.SetPosition({3, 2, 7});
    kin->transform.SetPosition({4, 6});
    wall->transform.SetPosition({-5, 10});
    h.Frames(1);
    EXPECT_NEAR(Body(dyn)->position().x, 3 + STEP, 1e-4f);
    EXPECT_NEAR(Body(dyn)->position().y, 2, 1e-4f);
    EXPECT_EQ(dyn->transform.position().z, 7) << "z is the object's";
    EXPECT_NEAR(Body(dyn)->drawPosition(0).x, 3, 1e-3f) << "the teleport was drawn as motion";
    EXPECT_EQ(Body(kin)->position(), Vector2(4, 6));
    EXPECT_EQ(wall->GetComponent<Collider>()->fixture()->GetBody()->GetPosition(), b2Vec2(-5, 10));

    // A collider on a child moved relative to its body is rebuilt there.
    Child(dyn)->transform.SetLocalPosition({0.5f, 0, 0});
    h.Frames(1);
    b2Fixture* f = BallCollider(dyn)->fixture();
    ASSERT_EQ(f->GetBody(), Body(dyn)->body());
    EXPECT_NEAR(static_cast<b2CircleShape*>(f->GetShape())->m_p.x, 0.5f, 1e-4f);
}

// Bodies exist while enabled on an active object; colliders move to the next body up
// or to a static body of their own; clones get their own bodies.
TEST_P(PhysicsTest, BodyLifecycleFollowsComponentsWithoutLeaks) {
    SceneObject* ball = Ball("ball", {0, 0}, {});
    Rigidbody2D* rb = Body(ball);
    EXPECT_EQ(BallCollider(ball)->fixture()->GetBody(), rb->body());
    EXPECT_EQ(BallCollider(ball)->attachedRigidbody(), rb);
    EXPECT_EQ(world().bodyCount(), 1);

    SceneObject* copy = scene().Clone(ball, Vector3{3, 0, 0}, 0);
    ASSERT_NE(Body(copy)->body(), nullptr);
    EXPECT_NE(Body(copy)->body(), rb->body());
    EXPECT_EQ(BallCollider(copy)->fixture()->GetBody(), Body(copy)->body());
    EXPECT_EQ(world().bodyCount(), 2);

    rb->SetEnabled(false); // the collider stays, as a static one
    EXPECT_EQ(BallCollider(ball)->attachedRigidbody(), nullptr);
    EXPECT_EQ(BallCollider(ball)->fixture()->GetBody()->GetType(), b2_staticBody);
    EXPECT_EQ(world().bodyCount(), 2);
    rb->SetEnabled(true);
    EXPECT_EQ(BallCollider(ball)->fixture()->GetBody(), rb->body());
    EXPECT_EQ(world().bodyCount(), 2);

    ball->SetActive(false);
    EXPECT_EQ(world().bodyCount(), 1);
    ball->SetActive(true);
    EXPECT_EQ(world().bodyCount(), 2);
    scene().Destroy(ball);
    scene().Destroy(copy);
    h.Frames(1);
    EXPECT_EQ(world().bodyCount(), 0);
}

// Same inputs, same result: two runs of one scene end bit for bit in the same place.
TEST(PhysicsDeterminism, SameSceneSameResult) {
    auto run = [](bool swept) {
        HeadlessEngine h;
        auto& s = h.scene();
        for (int i = 0; i < 4; ++i) {
            auto* w = s.CreateObject("wall");
            w->transform.SetPosition(Vector2{i == 0   ? -3.0f
                                             : i == 1 ? 3.0f
                                                      : 0.0f,
                                             i == 2   ? -3.0f
                                             : i == 3 ? 3.0f
                                                      : 0.0f});
            w->AddComponent<BoxCollider2D>()->size = i < 2 ? Vector2{0.2f, 6.2f} : Vector2{6.2f, 0.2f};
        }
        std::vector<Rigidbody2D*> balls;
        for (int i = 0; i < 30; ++i) {
            auto hold = s.HoldActivation();
            auto* b = s.CreateObject("ball");
            b->transform.SetPosition(Vector2{-2.0f + 0.13f * i, -2.0f + 0.11f * i});
            auto* c = b->AddComponent<CircleCollider2D>();
            c->radius = 0.1f;
            c->bounciness = 1;
            balls.push_back(b->AddComponent<Rigidbody2D>());
            balls.back()->sweptCircle = swept;
            balls.back()->AddForce(Vector2{std::cos(0.7f * i), std::sin(0.7f * i)} * 400);
        }
        h.Frames(600);
        std::vector<float> out;
        for (auto* b : balls) {
            out.push_back(b->position().x);
            out.push_back(b->position().y);
        }
        return out;
    };
    EXPECT_EQ(run(false), run(false));
    EXPECT_EQ(run(true), run(true));
}

// Ignored pairs are kept in slots of a bounded matrix; past its slots they are kept by
// key and honoured alike (queries, the carriers' contacts), and both kinds are
// forgotten when a collider of the pair is disabled.
TEST_P(PhysicsTest, IgnoredPairsPastTheSlotsAreHonouredAndForgottenAlike) {
    SceneObject* hub = Box("hub", {-100, 0}, {1, 1});
    Collider* hubCollider = hub->GetComponent<Collider>();
    std::vector<Collider*> others;
    for (int i = 0; i < PairBits::MAX_SLOTS + 2; ++i) {
        SceneObject* o = scene().CreateObject("filler");
        o->transform.SetPosition(
            Vector2{-100.0f - 3.0f * static_cast<float>(i % 100), 10.0f + 3.0f * (i / 100)});
        others.push_back(o->AddComponent<BoxCollider2D>());
        Physics2D::IgnoreCollision(hubCollider, others.back());
    }
    for (Collider* c : others)
        ASSERT_TRUE(Physics2D::IsIgnored(c, hubCollider));
    EXPECT_FALSE(Physics2D::IsIgnored(others.front(), others.back()));

    // Two balls that get no slot bounce once too.
    TwoBallsIgnoringEachOtherBounceOnce();

    hubCollider->SetEnabled(false);
    hubCollider->SetEnabled(true);
    EXPECT_FALSE(Physics2D::IsIgnored(hubCollider, others.front()));
    EXPECT_FALSE(Physics2D::IsIgnored(hubCollider, others.back()));
    // The hub's slot is free again: a new pair of two fillers with slots is kept there.
    Physics2D::IgnoreCollision(others.front(), hubCollider);
    EXPECT_TRUE(Physics2D::IsIgnored(hubCollider, others.front()));
    EXPECT_FALSE(Physics2D::IsIgnored(hubCollider, others[1]));
}

namespace {
struct NoHooks : ComponentT<NoHooks> {};
struct ExitsOnly : ComponentT<ExitsOnly> {
    int exits = 0;
    void OnCollisionExit(const Collision&) override { ++exits; }
};
// Derived from a component class without a ComponentT of its own.
struct DerivedHits : NoHooks {
    int hits = 0;
    void OnCollision(const Collision&) override { ++hits; }
};
static_assert(detail::ContactHooksOf<NoHooks>() == 0);
static_assert(detail::ContactHooksOf<ExitsOnly>() == Component::collisionExitHook);
static_assert(detail::ContactHooksOf<Recorder>() == Component::allContactHooks);
} // namespace

// Contacts go to the components whose class overrides the callback, whichever it is,
// also to a class derived from a component class that overrides nothing, and to a
// component added to an object whose contacts had nobody to call so far.
TEST_P(PhysicsTest, ContactCallbacksReachTheComponentsThatOverrideThem) {
    SceneObject* wall = Box("wall", {1, 0}, {0.2f, 4});
    auto* exitsOnly = wall->AddComponent<ExitsOnly>();
    SceneObject* plainWall = scene().CreateObject("plain");
    plainWall->transform.SetPosition(Vector2{-1, 0});
    auto* plainBox = plainWall->AddComponent<BoxCollider2D>();
    plainBox->size = {0.2f, 4};
    plainBox->Refresh();
    SceneObject* ball = Ball("ball", {0, 0}, {-3, 0});
    auto* derived = ball->AddComponent<DerivedHits>();
    auto* childExits = Child(ball)->AddComponent<ExitsOnly>();
    h.Frames(30); // the plain wall, then half way to the other
    EXPECT_EQ(Count(Rec(ball)->log, "hit plain"), 1);
    auto* late = plainWall->AddComponent<DerivedHits>();
    h.Frames(60); // the wall, then the plain wall again
    EXPECT_EQ(Count(Rec(ball)->log, "hit wall"), 1);
    EXPECT_EQ(Count(Rec(ball)->log, "hit plain"), 2);
    EXPECT_EQ(derived->hits, 3);
    EXPECT_EQ(exitsOnly->exits, 1);
    EXPECT_EQ(childExits->exits, 3);
    EXPECT_EQ(late->hits, 1);
}

// Most touches end with nobody to hear the exit; whoever listens when the touch ends
// hears it all the same: a listener added after the touch began, on either side. A
// touch whose other side is destroyed before it ends (in the touch's own callback,
// so before the next step) ends without an exit, and the destroyed collider's memory,
// gone by then, is not read.
TEST_P(PhysicsTest, AnExitReachesWhoeverListensWhenTheTouchEnds) {
    struct HitsOnly : ComponentT<HitsOnly> {
        int* hits = nullptr; // outlives the component, which may be destroyed
        std::function<void()> then;
        void OnCollision(const Collision&) override {
            ++*hits;
            if (then) then();
        }
    };
    enum class After { addWallListener, addBallListener, destroyWall, destroyBall };
    struct Case {
        After after;
        int wallExits, ballExits;
    };
    const Case cases[] = {{After::addWallListener, 1, 0},
                          {After::addBallListener, 0, 1},
                          {After::destroyWall, 0, 0},
                          {After::destroyBall, 0, 0}};
    for (const Case& c : cases) {
        scene().Clear();
        recorders = false; // nobody hears the touch but what the case adds
        SceneObject* wall = Box("wall", {1, 0}, {0.2f, 4});
        SceneObject* ball = Ball("ball", {0, 0}, {3, 0});
        int hits = 0;
        auto* hitsOnly = ball->AddComponent<HitsOnly>();
        hitsOnly->hits = &hits;
        ExitsOnly *wallExits = nullptr, *ballExits = nullptr;
        if (c.after == After::destroyBall) wallExits = wall->AddComponent<ExitsOnly>();
        if (c.after == After::destroyWall) ballExits = ball->AddComponent<ExitsOnly>();
        if (c.after == After::destroyWall) hitsOnly->then = [&] { scene().Destroy(wall); };
        if (c.after == After::destroyBall) hitsOnly->then = [&] { scene().Destroy(ball); };
        int frames = 0;
        while (hits == 0 && frames++ < 60)
            h.Frames(1);
        ASSERT_EQ(hits, 1);
        if (c.after == After::addWallListener) wallExits = wall->AddComponent<ExitsOnly>();
        if (c.after == After::addBallListener) ballExits = ball->AddComponent<ExitsOnly>();
        h.Frames(30);
        if (wallExits) {
            EXPECT_EQ(wallExits->exits, c.wallExits) << static_cast<int>(c.after);
        }
        if (ballExits) {
            EXPECT_EQ(ballExits->exits, c.ballExits) << static_cast<int>(c.after);
        }
    }
}
