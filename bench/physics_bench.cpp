// Cost of the physics layer over Box2D itself: N balls bouncing in a walled box among
// rows of static boxes, stepped through the engine's PhysicsWorld (components, pose
// write-back, contact buffering and dispatch to a component on every ball) and, in the
// same run and interleaved step by step, through a raw b2World holding the same bodies,
// filters, speeds and iterations with a listener that counts contacts. The counter
// `ratio` is engine time / raw time (goal: at most 1.1).
#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr float STEP = 1.0f / 60.0f;
constexpr float HALF_W = 2.7f, HALF_H = 4.8f, WALL = 0.2f, BALL_R = 0.1f;
constexpr uint16_t SOLID = 0x0001, BALL = 0x0002; // balls meet walls and boxes, not each other

struct BoxSpec {
    float x, y, hw, hh;
};

// Four walls, then 6 rows of 7 bricks in the upper part of the box.
std::vector<BoxSpec> Boxes() {
    std::vector<BoxSpec> out = {{-HALF_W - WALL / 2, 0, WALL / 2, HALF_H + WALL},
                                {HALF_W + WALL / 2, 0, WALL / 2, HALF_H + WALL},
                                {0, HALF_H + WALL / 2, HALF_W + WALL, WALL / 2},
                                {0, -HALF_H - WALL / 2, HALF_W + WALL, WALL / 2}};
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col)
            out.push_back(
                {-2.4f + 0.8f * static_cast<float>(col), 4.0f - 0.9f * static_cast<float>(row), 0.3f, 0.3f});
    return out;
}

struct BallSpec {
    b2Vec2 position, velocity;
};

// Deterministic start: balls in the lower part, speeds 7 to 14 in many directions.
std::vector<BallSpec> Balls(int n) {
    std::vector<BallSpec> out;
    for (int i = 0; i < n; ++i) {
        float fx = static_cast<float>(i % 25) / 25.0f, fy = static_cast<float>(i / 25 % 20) / 20.0f;
        float angle = 0.37f * static_cast<float>(i);
        float speed = 7.0f + static_cast<float>(i % 8);
        out.push_back(
            {{-2.4f + 4.8f * fx, -4.5f + 3.5f * fy}, {speed * std::cos(angle), speed * std::sin(angle)}});
    }
    return out;
}

struct CountingListener : b2ContactListener {
    int begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
};

// The same scene straight on Box2D.
struct RawWorld {
    b2World world{b2Vec2(0, 0)};
    CountingListener listener;
    explicit RawWorld(int n) {
        world.SetContactListener(&listener);
        for (const BoxSpec& s : Boxes()) {
            b2BodyDef def;
            def.position = {s.x, s.y};
            b2Body* b = world.CreateBody(&def);
            b2PolygonShape shape;
            shape.SetAsBox(s.hw, s.hh);
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.friction = 0;
            fd.restitutionThreshold = 0.001f;
            fd.filter.categoryBits = SOLID;
            b->CreateFixture(&fd);
        }
        for (const BallSpec& s : Balls(n)) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.bullet = true;
            def.position = s.position;
            def.linearVelocity = s.velocity;
            b2Body* b = world.CreateBody(&def);
            b2CircleShape shape;
            shape.m_radius = BALL_R;
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.density = 1;
            fd.friction = 0;
            fd.restitution = 1;
            fd.restitutionThreshold = 0.001f;
            fd.filter.categoryBits = BALL;
            fd.filter.maskBits = SOLID;
            b->CreateFixture(&fd);
            b2MassData md;
            b->GetMassData(&md);
            md.I *= 1 / md.mass;
            md.mass = 1;
            b->SetMassData(&md);
        }
    }
    void Step() { world.Step(STEP, 8, 3); }
};

struct HitCounter : engine::ComponentT<HitCounter> {
    int hits = 0;
    void OnCollision(const engine::Collision&) override { ++hits; }
};

// The same scene as the game builds it: walls and bricks as static colliders, balls
// with the body on the object and the collider on a child.
struct EngineWorld {
    engine::Engine eng;
    std::vector<HitCounter*> counters;
    explicit EngineWorld(int n) {
        auto& scene = eng.scene();
        auto hold = scene.HoldActivation();
        for (const BoxSpec& s : Boxes()) {
            auto* o = scene.CreateObject("box");
            o->transform.SetPosition(engine::Vector3{s.x, s.y, 0});
            auto* c = o->AddComponent<engine::BoxCollider2D>();
            c->size = {2 * s.hw, 2 * s.hh};
            c->categoryBits = SOLID;
        }
        for (const BallSpec& s : Balls(n)) {
            auto* o = scene.CreateObject("ball");
            o->transform.SetPosition(engine::Vector3{s.position.x, s.position.y, 0});
            o->AddComponent<engine::Rigidbody2D>()->SetVelocity({s.velocity.x, s.velocity.y});
            counters.push_back(o->AddComponent<HitCounter>());
            auto* child = scene.CreateObject("collider", o);
            auto* c = child->AddComponent<engine::CircleCollider2D>();
            c->radius = BALL_R;
            c->bounciness = 1;
            c->categoryBits = BALL;
            c->maskBits = SOLID;
        }
    }
    void Step() { eng.physics().Step(STEP); }
    int hits() const {
        int n = 0;
        for (auto* c : counters)
            n += c->hits;
        return n;
    }
};

void BM_PhysicsStepEngineVsRaw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RawWorld raw(n);
    EngineWorld wrapped(n);
    for (int i = 0; i < 60; ++i) {
        raw.Step();
        wrapped.Step();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{}, engineTime{};
    int64_t steps = 0;
    const int rawBegins = raw.listener.begins;
    const int engineHits = wrapped.hits();
    // Whichever world steps second runs faster (caches, predictors), so the order
    // alternates from one step to the next.
    for (auto _ : state) {
        bool rawFirst = steps % 2 == 0;
        auto t0 = Clock::now();
        if (rawFirst)
            raw.Step();
        else
            wrapped.Step();
        auto t1 = Clock::now();
        if (rawFirst)
            wrapped.Step();
        else
            raw.Step();
        auto t2 = Clock::now();
        rawTime += rawFirst ? t1 - t0 : t2 - t1;
        engineTime += rawFirst ? t2 - t1 : t1 - t0;
        ++steps;
    }
    auto us = [steps](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(steps);
    };
    state.counters["raw_us"] = us(rawTime);
    state.counters["engine_us"] = us(engineTime);
    state.counters["ratio"] = us(engineTime) / us(rawTime);
    state.counters["raw_contacts_per_step"] =
        static_cast<double>(raw.listener.begins - rawBegins) / static_cast<double>(steps);
    state.counters["engine_hits_per_step"] =
        static_cast<double>(wrapped.hits() - engineHits) / static_cast<double>(steps);
}
BENCHMARK(BM_PhysicsStepEngineVsRaw)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
