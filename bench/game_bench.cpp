// The whole game's frame with N balls in flight among 12 full rows of bricks, against
// raw Box2D stepping an identical world in the same run.
//
// The game side is the real game scene (twelve full rows of fourteen columns; bricks
// with lives that outlast the run),
// with the launch line moved just above the bottom wall so no ball comes back; the N
// balls start spread over the open part of the field at the launch speed, in all
// directions, and bounce among the bricks, the walls and each other. Every
// frame is a full Engine::Step (physics, contact dispatch to balls and bricks, ball
// and brick hooks, tasks, destruction), not drawn. The raw side is a b2World built
// from the game's world at the start of the measurement: the same bodies, poses,
// speeds, shapes, filters, restitution, the same ignored ball pairs and the same
// "two balls meet once" rule (a contact filter), stepped with the same iterations and
// sub-steps. Steps alternate between the two. Counters: game_ms and raw_ms per frame,
// ratio (goal: ≤ 1.3), Box2D's own profile of the raw step (raw_step_ms, raw_toi_share:
// the continuous-collision share, raw_broadphase_ms), the game world's own Box2D step
// time (game_box2d_ms: the rest of game_ms is the game's code and the engine's), and per-ball cost
// (us_per_ball) to compare N = 500 and 1,000. BM_GameFrameDraw draws such frames off-screen and counts the
// batched geometry calls; BM_AutoplayRealTimeFactor times whole games of the bot.
#include "app/Autoplay.h"
#include "app/GameScene.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdl/OffscreenPresenter.h"
#include "engine/time/Time.h"
#include "game/rows/Row.h"
#include "game/rows/RowsGenerator.h"
#include "game/rows/RowsManager.h"
#include "game/session/GameBounds.h"
#include "game/shooting/Ball.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/MainBall.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/StuckFixer.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using namespace Zentrix::Scripts;

constexpr float STEP = 1.0f / 60.0f;
constexpr int ROWS = 12;
// Twelve rows of the game's own 7-column cells do not fit above the game-over line;
// cells half as wide (14 columns) make twelve full rows that leave the lower part of
// the field to the balls, as a late game does.
constexpr int COLUMNS = 14;

// A preference store in a temp folder for the game's managers.
struct TempPrefs {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "zentrix_game_bench";
    engine::PrefsStore store;
    TempPrefs() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        store.Open(dir);
        engine::PrefsStore::SetCurrent(&store);
    }
    ~TempPrefs() {
        engine::PrefsStore::SetCurrent(nullptr);
        std::filesystem::remove_all(dir);
    }
};

struct GameWorld {
    TempPrefs prefs;
    engine::Engine eng;
    std::vector<Ball*> balls;

    explicit GameWorld(int n) {
        GameBounds::ResetWorldPos();
        GameSceneConfig c = GameSceneConfig::Load(GameSceneConfig::DefaultFile());
        c.columns = COLUMNS;
        BuildGameScene(eng.scene(), c);
        eng.StepFrames(1);
        StuckFixer::instance->maxOnlyBoundHits = 1 << 30;
        auto* gen = RowsGenerator::instance;
        const float side = gen->brickSideSize(), gap = gen->spaceBetweenEachBrick;
        const engine::Vector2 tl = GameBounds::instance->topLeftCorner();
        for (int r = 0; r < ROWS; ++r) {
            RowSaveable row;
            row.posy = tl.y - side * 0.5f - gap - (side + gap) * static_cast<float>(r);
            for (int i = 0; i < COLUMNS; ++i)
                row.blocks.push_back({1000000000, false, gap + (tl.x + side * 0.5f) + (side + gap) * i, 0});
            RowsManager::instance->rows.emplace_back(gen->GenerateRowParams(row));
        }
        auto& pointer = Pointer::instance->transform();
        pointer.SetPosition({0, -3.85f, 0});
        // Balls spread over the open part of the field below the rows, launched like
        // fired balls (the game's launch force) in directions all around.
        engine::SceneObject* tmpl = MainBall::instance->transform().Find("Ball")->gameObject();
        engine::SceneObject* container = BallsContainer::instance->gameObject();
        const float lowestBrick = tl.y - (side + gap) * ROWS;
        for (int i = 0; i < n; ++i) {
            const float fx = std::fmod(0.6180339f * static_cast<float>(i), 1.0f);
            const float fy = std::fmod(0.3772f * static_cast<float>(i) + 0.1f, 1.0f);
            const engine::Vector3 at{-2.45f + 4.9f * fx, -3.65f + (lowestBrick - 0.2f + 3.65f) * fy, 0};
            engine::SceneObject* o = eng.scene().Clone(tmpl, at, 0, container);
            auto* body = o->GetComponent<engine::Rigidbody2D>();
            body->SetSimulated(true);
            body->SetBodyType(engine::BodyType::dynamicBody);
            auto* ball = o->GetComponent<Ball>();
            ball->Shoot(static_cast<float>((i * 137) % 360));
            balls.push_back(ball);
        }
        eng.StepFrames(30);
    }
    b2World& world() { return *eng.physics().world(); }
};

// The raw world: a copy of the game's b2World with a listener and a filter for the
// once-per-pair ball rule.
struct RawWorld final : b2ContactListener, b2ContactFilter {
    b2World world{b2Vec2(0, 0)};
    std::unordered_set<uint64_t> ignored;
    int subSteps = 1;

    static uint64_t Key(const b2Body* a, const b2Body* b) {
        auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        return x < y ? (static_cast<uint64_t>(x) * 1000003u) ^ y : (static_cast<uint64_t>(y) * 1000003u) ^ x;
    }
    static bool IsBall(b2Fixture* f) { return f->GetUserData().pointer == 1; }

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (!b2ContactFilter::ShouldCollide(a, b)) return false;
        return !(IsBall(a) && IsBall(b) && ignored.contains(Key(a->GetBody(), b->GetBody())));
    }
    void BeginContact(b2Contact* c) override {
        b2Fixture* a = c->GetFixtureA();
        b2Fixture* b = c->GetFixtureB();
        if (IsBall(a) && IsBall(b) && ignored.insert(Key(a->GetBody(), b->GetBody())).second) {
            a->Refilter();
            b->Refilter();
        }
    }

    explicit RawWorld(GameWorld& game) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        std::unordered_map<const b2Fixture*, b2Body*> copyOf;
        for (b2Body* src = game.world().GetBodyList(); src; src = src->GetNext()) {
            b2BodyDef def;
            def.type = src->GetType();
            def.position = src->GetPosition();
            def.angle = src->GetAngle();
            def.linearVelocity = src->GetLinearVelocity();
            def.angularVelocity = src->GetAngularVelocity();
            def.linearDamping = src->GetLinearDamping();
            def.angularDamping = src->GetAngularDamping();
            def.gravityScale = src->GetGravityScale();
            def.fixedRotation = src->IsFixedRotation();
            def.bullet = src->IsBullet();
            def.enabled = src->IsEnabled();
            def.awake = src->IsAwake();
            b2Body* dst = world.CreateBody(&def);
            for (b2Fixture* f = src->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.density = f->GetDensity();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                fd.restitutionThreshold = f->GetRestitutionThreshold();
                fd.isSensor = f->IsSensor();
                fd.filter = f->GetFilterData();
                const bool ball =
                    src->GetType() == b2_dynamicBody && f->GetShape()->GetType() == b2Shape::e_circle;
                fd.userData.pointer = ball ? 1 : 0;
                dst->CreateFixture(&fd);
                copyOf[f] = dst;
            }
            b2MassData md;
            src->GetMassData(&md);
            if (src->GetType() == b2_dynamicBody) dst->SetMassData(&md);
        }
        // The ball pairs the game already ignores.
        for (size_t i = 0; i < game.balls.size(); ++i)
            for (size_t j = i + 1; j < game.balls.size(); ++j) {
                engine::Collider* a = game.balls[i]->coll.Get();
                engine::Collider* b = game.balls[j]->coll.Get();
                if (a && b && a->fixture() && b->fixture() && engine::Physics2D::IsIgnored(a, b))
                    ignored.insert(Key(copyOf[a->fixture()], copyOf[b->fixture()]));
            }
    }
    void Step() {
        const float h = STEP / static_cast<float>(subSteps);
        for (int i = 0; i < subSteps; ++i)
            world.Step(h, 8, 3);
    }
};

void BM_GameFrameVsRawBox2D(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GameWorld game(n);
    RawWorld raw(game);
    using Clock = std::chrono::steady_clock;
    Clock::duration gameTime{}, rawTime{};
    double rawStep = 0, rawToi = 0, gameBox2d = 0, rawBroad = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        raw.subSteps = game.eng.physics().lastSubSteps();
        const bool rawFirst = frames % 2 == 0;
        auto t0 = Clock::now();
        if (rawFirst)
            raw.Step();
        else
            game.eng.Step();
        auto t1 = Clock::now();
        if (rawFirst)
            game.eng.Step();
        else
            raw.Step();
        auto t2 = Clock::now();
        rawTime += rawFirst ? t1 - t0 : t2 - t1;
        gameTime += rawFirst ? t2 - t1 : t1 - t0;
        const b2Profile& p = raw.world.GetProfile();
        rawStep += p.step * raw.subSteps;
        rawToi += p.solveTOI * raw.subSteps;
        rawBroad += p.broadphase * raw.subSteps;
        gameBox2d += game.world().GetProfile().step * game.eng.physics().lastSubSteps();
        ++frames;
    }
    auto ms = [frames](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(frames);
    };
    int inFlight = BallsContainer::instance->childCount();
    state.counters["balls"] = inFlight;
    state.counters["game_ms"] = ms(gameTime);
    state.counters["raw_ms"] = ms(rawTime);
    state.counters["ratio"] = ms(gameTime) / ms(rawTime);
    state.counters["raw_step_ms"] = rawStep / static_cast<double>(frames);
    state.counters["raw_toi_share"] = rawToi / rawStep;
    state.counters["game_box2d_ms"] = gameBox2d / static_cast<double>(frames);
    state.counters["raw_broadphase_ms"] = rawBroad / static_cast<double>(frames);
    state.counters["raw_contacts"] = raw.world.GetContactCount();
    state.counters["us_per_ball"] = ms(gameTime) * 1000.0 / inFlight;
}
BENCHMARK(BM_GameFrameVsRawBox2D)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

void BM_GameFrameDraw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GameWorld game(n);
    engine::OffscreenPresenter presenter;
    presenter.Render(game.eng.scene(), game.eng.physicsAlpha()); // warm the text cache
    double ms = 0;
    for (auto _ : state) {
        game.eng.Step();
        auto t0 = std::chrono::steady_clock::now();
        presenter.Render(game.eng.scene(), game.eng.physicsAlpha());
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const engine::RenderStats& st = presenter.lastFrameStats();
    state.counters["draw_ms"] = ms / static_cast<double>(state.iterations());
    state.counters["items"] = st.items;
    state.counters["geometryCallsPerFrame"] = st.geometryCalls;
    state.counters["textDrawsPerFrame"] = st.textDraws;
}
BENCHMARK(BM_GameFrameDraw)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// Whole games played by the bot headless (the game scene as the program builds it,
// games started on their own): wall time per frame against the 1/60 s a frame
// stands for. realtime_factor is the goal's number (at least 50).
void BM_AutoplayRealTimeFactor(benchmark::State& state) {
    TempPrefs prefs;
    GameBounds::ResetWorldPos();
    engine::EngineConfig cfg;
    cfg.seed = static_cast<uint64_t>(state.range(0));
    engine::Engine eng(cfg);
    BuildGameScene(eng.scene(), GameSceneConfig::Load(GameSceneConfig::DefaultFile()));
    eng.StepFrames(1);
    uint64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const uint64_t before = engine::Time::frameCount();
        std::ostringstream out;
        auto t0 = std::chrono::steady_clock::now();
        RunAutoplay(eng, 1, out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += engine::Time::frameCount() - before;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["ms_per_frame"] = seconds * 1000.0 / static_cast<double>(frames);
    state.counters["realtime_factor"] = (static_cast<double>(frames) / 60.0) / seconds;
}
BENCHMARK(BM_AutoplayRealTimeFactor)->Arg(1)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
