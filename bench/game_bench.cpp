// The game's frame where it costs: balls in flight, a fired volley, whole bot games and
// drawing. Each case runs beside its reference in the same process:
//
// BM_BallsInFlight/N  N balls spread over the open field among 12 full rows of
//   bricks (lives that outlast the run), launched at the game's speed in all
//   directions: the real game scene, every frame a full Engine::Step (physics, contact
//   dispatch to balls and bricks, hooks, tasks, destruction), not drawn.
//   Beside it the in-tree limit (LimitBalls.h) made from the same state; seven rounds
//   of the game's frames alternate with seven of the limit's, and the counters are
//   medians over the rounds. game_ms (_min, _max): the frame with the balls on the
//   swept-circle solver (today's game); physics_ms: its physics step, contact delivery
//   included; delivery_ms: the delivery part; limit_ms: the limit's frame; ratio_limit
//   (_min, _max): game over limit, round by round; bytes_per_ball: resident memory
//   with the balls (the peak over the rounds) minus the same scene without balls, per
//   ball. box2d_game_ms: the same scene and state with the balls on Box2D (the
//   previous carrier), over a few frames; raw_box2d_ms: a plain b2World made from the
//   same state (balls as dynamic circles, walls, bricks, the game's rules: a ball pair
//   bounces once and each ball keeps its speed after meeting another), stepped with
//   the sub-steps the engine would take; ratio_box2d_game = box2d_game_ms / game_ms,
//   ratio_raw = raw_box2d_ms / physics_ms; growth_from_500 = game_ms(N) / game_ms(500),
//   limit_growth_from_500 the same for the limit.
// BM_FiredVolley  500 balls fired from the launch point (the game's own volley) into a
//   late-game layout: mean, 99th percentile and maximum frame time until the volley is
//   over; box2d_* the same volley on Box2D over its first frames.
// BM_AutoplayRealTimeFactor/seeds:20  one bot game per seed (1 to 20), each played by
//   the program next to this benchmark (zentrix --headless --autoplay 1 --seed N): game
//   time over the main thread's CPU time of the game (realtime_factor: median, _min,
//   _max over the games; overall_factor: all frames over all of it) and over the wall
//   time of the whole run (wall_factor, start-up included); reference_ms: a fixed
//   workload (the limit with 300 balls, 600 steps) timed before every game and after
//   the last; ratio: game seconds played in the time of one reference workload
//   (factor x reference_ms / 1000, each game against the references around it), which
//   moves less with the host than either; bot_share_of_frame: the bot's own share of
//   a frame, from the same seeds' games played in this process.
// BM_FrameDrawAndAllocations/N  a frame drawn off-screen at 1080x1920 with N balls in
//   flight: draw calls (batched geometry + text) and heap allocations per frame, for
//   the step and for the drawing, in steady state; sdl_allocs_per_frame: SDL's own
//   allocations while drawing (through SDL's memory functions); max_pixel_diff and
//   different_pixels compare each frame with the same frame drawn without caches.
// BM_WindowFrame/N/W  the same game frame in a real window of width W (under xvfb-run),
//   on the renderer SDL_RENDER_DRIVER picks: main-thread work per frame (step, draw,
//   present) p50 and p99, in wall time (work_ms) and in the thread's CPU time (cpu_ms,
//   without the waits for the X server), the present's wall time, each beside the same
//   with the renderer's caches off.
//
// docs/benchmarks.md holds the table and the command that prints it.
// This file replaces the global operator new and delete (to count allocations); GCC
// sees their malloc and free inlined into the standard allocators and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
#include "app/Autoplay.h"
#include "app/GameScene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdl/OffscreenPresenter.h"
#include "engine/sdl/SdlPresenter.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/rows/Row.h"
#include "game/rows/RowsGenerator.h"
#include "game/rows/RowsManager.h"
#include "game/session/GameBounds.h"
#include "game/session/GameManager.h"
#include "game/shooting/Ball.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/MainBall.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/ShootHandler.h"
#include "game/shooting/StuckFixer.h"
#include "ui/GUIManager.h"
#include "ui/TutorialGUI.h"

#include "LimitBalls.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <execinfo.h>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <unistd.h>
#include <unordered_map>
#include <vector>

// Heap allocations of the whole process, counted. With ZENTRIX_BENCH_ALLOC_TRACE set,
// BM_FrameDrawAndAllocations prints where one steady frame's allocations come from.
namespace {
std::atomic<uint64_t> g_allocations{0};
std::atomic<bool> g_trace{false};
void TraceAllocation() {
    g_trace = false;
    void* frames[12];
    const int n = backtrace(frames, 12);
    backtrace_symbols_fd(frames, n, 2);
    std::fputs("--\n", stderr);
    g_trace = true;
}
} // namespace
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace) TraceAllocation();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

// SDL's own allocations (its software renderer allocates while drawing), counted
// through SDL's memory functions, installed before SDL allocates anything.
namespace {
std::atomic<uint64_t> g_sdlAllocations{0};
void* SdlMalloc(size_t n) {
    g_sdlAllocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace) TraceAllocation();
    return std::malloc(n);
}
void* SdlCalloc(size_t n, size_t size) {
    g_sdlAllocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace) TraceAllocation();
    return std::calloc(n, size);
}
void* SdlRealloc(void* p, size_t n) {
    g_sdlAllocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace) TraceAllocation();
    return std::realloc(p, n);
}
void SdlFree(void* p) {
    std::free(p);
}
const bool g_sdlCounted = SDL_SetMemoryFunctions(SdlMalloc, SdlCalloc, SdlRealloc, SdlFree) == 0;
} // namespace

namespace {

using namespace Zentrix::Scripts;
using Clock = std::chrono::steady_clock;

constexpr float STEP = 1.0f / 60.0f;
constexpr int ROWS = 12;
// Twelve rows of the game's own 7-column cells do not fit above the game-over line;
// cells half as wide (14 columns) make twelve full rows that leave the lower part of
// the field to the balls, as a late game does.
constexpr int COLUMNS = 14;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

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

engine::SceneObject* BallTemplate() {
    return MainBall::instance->transform().Find("Ball")->gameObject();
}

// The game scene with 12 full rows and N balls in flight, on the solver or on Box2D.
struct GameWorld {
    TempPrefs prefs;
    engine::Engine eng;
    std::vector<Ball*> balls;

    GameWorld(int n, bool swept) {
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
        // The launch line just above the bottom wall: no ball comes back.
        Pointer::instance->transform().SetPosition({0, -3.85f, 0});
        engine::SceneObject* tmpl = BallTemplate();
        tmpl->GetComponent<engine::Rigidbody2D>()->sweptCircle = swept;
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
        eng.StepFrames(2);
    }
};

// A plain b2World made from the game's state, with the game's two ball rules.
struct RawWorld final : b2ContactListener, b2ContactFilter {
    b2World world{b2Vec2(0, 0)};
    std::unordered_map<uint64_t, uint64_t> met; // ball pairs that met, and the step they met in
    std::vector<b2Body*> balls;
    std::vector<float> speeds;
    std::vector<uint8_t> restore;
    uint64_t step = 0;

    static uint64_t Key(const b2Body* a, const b2Body* b) {
        auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        return x < y ? (static_cast<uint64_t>(x) * 1000003u) ^ y : (static_cast<uint64_t>(y) * 1000003u) ^ x;
    }
    static int BallIndex(b2Fixture* f) { return static_cast<int>(f->GetUserData().pointer) - 1; }
    static uint64_t PairKey(b2Contact* c) {
        return Key(c->GetFixtureA()->GetBody(), c->GetFixtureB()->GetBody());
    }

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (!b2ContactFilter::ShouldCollide(a, b)) return false;
        return !(BallIndex(a) >= 0 && BallIndex(b) >= 0 && met.contains(Key(a->GetBody(), b->GetBody())));
    }
    void BeginContact(b2Contact* c) override {
        const int ia = BallIndex(c->GetFixtureA()), ib = BallIndex(c->GetFixtureB());
        if (ia < 0 || ib < 0) return;
        met.emplace(PairKey(c), step);
        restore[static_cast<size_t>(ia)] = restore[static_cast<size_t>(ib)] = 1;
    }
    // A pair bounces in the step it met in only, as the game's ignored pair.
    void PreSolve(b2Contact* c, const b2Manifold*) override {
        if (BallIndex(c->GetFixtureA()) < 0 || BallIndex(c->GetFixtureB()) < 0) return;
        auto it = met.find(PairKey(c));
        if (it != met.end() && it->second != step) c->SetEnabled(false);
    }

    explicit RawWorld(GameWorld& game) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        for (b2Body* src = game.eng.physics().world()->GetBodyList(); src; src = src->GetNext()) {
            if (!src->IsEnabled() || src->GetType() == b2_dynamicBody) continue; // walls, bricks, pickups
            b2BodyDef def;
            def.type = src->GetType();
            def.position = src->GetPosition();
            def.angle = src->GetAngle();
            b2Body* dst = world.CreateBody(&def);
            for (b2Fixture* f = src->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                fd.restitutionThreshold = f->GetRestitutionThreshold();
                fd.isSensor = f->IsSensor();
                fd.filter = f->GetFilterData();
                dst->CreateFixture(&fd);
            }
        }
        for (Ball* ball : game.balls) {
            auto* rb = ball->rigidBody.Get();
            if (!rb || !rb->simulated()) continue;
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = {rb->position().x, rb->position().y};
            def.linearVelocity = {rb->velocity().x, rb->velocity().y};
            def.fixedRotation = true;
            b2Body* b = world.CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = ball->coll->bounds().size.x * 0.5f;
            b2FixtureDef fd;
            fd.shape = &circle;
            fd.density = 1;
            fd.friction = 0;
            fd.restitution = 1;
            fd.restitutionThreshold = 0.001f;
            fd.userData.pointer = balls.size() + 1;
            b->CreateFixture(&fd);
            b2MassData md;
            b->GetMassData(&md);
            md.mass = rb->mass;
            b->SetMassData(&md);
            balls.push_back(b);
        }
        speeds.resize(balls.size());
        restore.assign(balls.size(), 0);
    }
    // One fixed step with the engine's sub-step rule; then balls that met another get
    // back the speed they had before the step.
    void Step() {
        float fastest = 0;
        for (size_t i = 0; i < balls.size(); ++i) {
            speeds[i] = balls[i]->GetLinearVelocity().Length();
            fastest = std::max(fastest, speeds[i]);
        }
        const int n =
            std::clamp(static_cast<int>(std::ceil(fastest * STEP / (0.75f * b2_maxTranslation))), 1, 8);
        for (int i = 0; i < n; ++i)
            world.Step(STEP / static_cast<float>(n), 8, 3);
        ++step;
        for (size_t i = 0; i < balls.size(); ++i) {
            if (!restore[i]) continue;
            restore[i] = 0;
            const b2Vec2 v = balls[i]->GetLinearVelocity();
            const float s = v.Length();
            if (s > 1e-4f) balls[i]->SetLinearVelocity((speeds[i] / s) * v);
        }
    }
};

std::map<int, double> g_gameMsByBalls, g_limitMsByBalls;

// Frames of the reference sides: Box2D at these sizes takes from milliseconds to seconds a frame.
int ReferenceFrames(int n) {
    return n <= 100 ? 60 : n <= 500 ? 8 : n <= 1000 ? 3 : 0;
}

// The in-tree limit (bench/LimitBalls.h) made from the game's state: walls and bricks
// as boxes, the balls where they are, at their speeds.
limit::Balls MakeLimit(GameWorld& game) {
    limit::Balls l;
    for (b2Body* body = game.eng.physics().world()->GetBodyList(); body; body = body->GetNext()) {
        if (!body->IsEnabled() || body->GetType() == b2_dynamicBody) continue;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (f->IsSensor() || f->GetShape()->GetType() != b2Shape::e_polygon) continue;
            const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
            limit::Box box{1e30f, 1e30f, -1e30f, -1e30f, -1};
            for (int k = 0; k < poly->m_count; ++k) {
                const b2Vec2 v = b2Mul(body->GetTransform(), poly->m_vertices[k]);
                box.x0 = std::min(box.x0, v.x);
                box.y0 = std::min(box.y0, v.y);
                box.x1 = std::max(box.x1, v.x);
                box.y1 = std::max(box.y1, v.y);
            }
            if (body->GetType() == b2_kinematicBody) { // a brick
                box.brick = static_cast<int>(l.lives.size());
                l.lives.push_back(1000000000);
            }
            l.boxes.push_back(box);
        }
    }
    for (Ball* ball : game.balls) {
        auto* rb = ball->rigidBody.Get();
        if (!rb || !rb->simulated()) continue;
        l.x.push_back(rb->position().x);
        l.y.push_back(rb->position().y);
        l.vx.push_back(rb->velocity().x);
        l.vy.push_back(rb->velocity().y);
        l.r.push_back(ball->coll->bounds().size.x * 0.5f);
    }
    l.Prepare();
    return l;
}

// Resident memory of the process now, in bytes.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Rounds of the game's frames alternate with rounds of the limit's, so both see the
// host in the same state; the counters are medians over the rounds, with the spread.
void BM_BallsInFlight(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // ZENTRIX_BENCH_NO_REFERENCE leaves the Box2D sides out (for profiling the game's).
    const int refFrames = std::getenv("ZENTRIX_BENCH_NO_REFERENCE") ? 0 : ReferenceFrames(n);
    double box2dGameMs = -1, rawMs = -1;
    if (refFrames > 0) {
        GameWorld box2d(n, false);
        Clock::duration t{};
        for (int i = 0; i < refFrames; ++i) {
            const auto t0 = Clock::now();
            box2d.eng.Step();
            t += Clock::now() - t0;
        }
        box2dGameMs = Ms(t) / refFrames;
    }
    // The game's scene without balls, then with them: the memory a ball in flight costs.
    malloc_trim(0);
    double emptyBytes;
    {
        GameWorld empty(0, true);
        empty.eng.StepFrames(10);
        emptyBytes = ResidentBytes();
    }
    GameWorld game(n, true);
    if (refFrames > 0) {
        RawWorld raw(game);
        Clock::duration t{};
        for (int i = 0; i < refFrames; ++i) {
            const auto t0 = Clock::now();
            raw.Step();
            t += Clock::now() - t0;
        }
        rawMs = Ms(t) / refFrames;
    }
    limit::Balls lim = MakeLimit(game);
    game.eng.physics().measureStepTime = true; // physics_ms, delivery_ms
    const int frames = std::max(8, 60000 / std::max(n, 1));
    const int rounds = 7;
    std::vector<double> gameMs, physicsMs, deliveryMs, limitMs, ratio;
    double peakBytes = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            double physics = 0, delivery = 0;
            const auto g0 = Clock::now();
            for (int i = 0; i < frames; ++i) {
                game.eng.Step();
                physics += game.eng.physics().lastStepMilliseconds();
                delivery += game.eng.physics().lastDeliveryMilliseconds();
            }
            const double g = Ms(Clock::now() - g0) / frames;
            peakBytes = std::max(peakBytes, ResidentBytes());
            const auto l0 = Clock::now();
            for (int i = 0; i < frames; ++i)
                lim.Step(STEP);
            const double l = Ms(Clock::now() - l0) / frames;
            gameMs.push_back(g);
            physicsMs.push_back(physics / frames);
            deliveryMs.push_back(delivery / frames);
            limitMs.push_back(l);
            ratio.push_back(g / l);
        }
    }
    const double gameMedian = Median(gameMs), limitMedian = Median(limitMs);
    g_gameMsByBalls[n] = gameMedian;
    g_limitMsByBalls[n] = limitMedian;
    state.counters["balls"] = BallsContainer::instance->childCount();
    state.counters["game_ms"] = gameMedian;
    state.counters["game_ms_min"] = *std::min_element(gameMs.begin(), gameMs.end());
    state.counters["game_ms_max"] = *std::max_element(gameMs.begin(), gameMs.end());
    state.counters["physics_ms"] = Median(physicsMs);
    state.counters["delivery_ms"] = Median(deliveryMs);
    state.counters["limit_ms"] = limitMedian;
    state.counters["ratio_limit"] = Median(ratio);
    state.counters["ratio_limit_min"] = *std::min_element(ratio.begin(), ratio.end());
    state.counters["ratio_limit_max"] = *std::max_element(ratio.begin(), ratio.end());
    state.counters["bytes_per_ball"] = n > 0 ? (peakBytes - emptyBytes) / n : 0;
    state.counters["us_per_ball"] = gameMedian * 1000.0 / n;
    if (box2dGameMs >= 0) {
        state.counters["box2d_game_ms"] = box2dGameMs;
        state.counters["ratio_box2d_game"] = box2dGameMs / gameMedian;
    }
    if (rawMs >= 0) {
        state.counters["raw_box2d_ms"] = rawMs;
        state.counters["ratio_raw"] = rawMs / Median(physicsMs);
    }
    if (n > 500 && g_gameMsByBalls.contains(500)) {
        state.counters["growth_from_500"] = gameMedian / g_gameMsByBalls[500];
        state.counters["limit_growth_from_500"] = limitMedian / g_limitMsByBalls[500];
    }
}
BENCHMARK(BM_BallsInFlight)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The game scene in a late game: 7 rows of 7 under an empty top row, mostly bricks
// with high lives and a few pickups, a channel up the middle; the game running.
struct LateGame {
    TempPrefs prefs;
    engine::Engine eng;
    explicit LateGame(bool swept) {
        GameBounds::ResetWorldPos();
        BuildGameScene(eng.scene(), GameSceneConfig::Load(GameSceneConfig::DefaultFile()));
        eng.StepFrames(1);
        // Play from the menu, as a player does (the splash first hands over to it).
        for (int i = 0; i < 900 && GameManager::instance->gameState != GameManager::GameState::game; ++i) {
            if (i % 10 == 0)
                if (auto* play = engine::ui::EventSystem::FindActiveButton("PlayButton")) {
                    engine::Input::Push({engine::InputEvent::Type::pointerDown, play->screenCenter()});
                    engine::Input::Push({engine::InputEvent::Type::pointerUp, play->screenCenter()});
                }
            eng.StepFrames(1);
        }
        for (int i = 0; i < 120; ++i) { // a first game opens the tutorial: closed as a player does
            if (auto* gui = GUIScripts::GUIManager::instance;
                gui && gui->tutorialGUI && gui->tutorialGUI->isOpen())
                gui->tutorialGUI->Deactivate();
            eng.StepFrames(1);
        }
        RowsManager::instance->DestroyAllRows();
        eng.StepFrames(1);
        auto* gen = RowsGenerator::instance;
        const float side = gen->brickSideSize(), gap = gen->spaceBetweenEachBrick;
        const engine::Vector2 tl = GameBounds::instance->topLeftCorner();
        for (int r = 0; r < 7; ++r) {
            RowSaveable row;
            row.posy = tl.y - side * 0.5f - gap - (side + gap) * static_cast<float>(r + 1);
            for (int i = 0; i < 7; ++i) {
                if (i == 3) continue; // a channel up the middle: balls get above the rows
                const int k = (r * 7 + i) * 37 % 23;
                BlockSaveable b;
                b.type = static_cast<int>(k == 1   ? RowObject::ObjectType::HORIZONTALBONUS
                                          : k == 2 ? RowObject::ObjectType::COIN
                                                   : RowObject::ObjectType::BRICK);
                b.hp = 150 + (r * 7 + i) * 53 % 300;
                b.posx = gap + (tl.x + side * 0.5f) + (side + gap) * i;
                row.blocks.push_back(b);
            }
            RowsManager::instance->rows.emplace_back(gen->GenerateRowParams(row));
        }
        BallTemplate()->GetComponent<engine::Rigidbody2D>()->sweptCircle = swept;
        ShootHandler::instance->ammos = 500;
        eng.StepFrames(5);
        // Aim up the channel, a little to the left, and let go, as a player does.
        const auto at = *AimScreenPoint(eng.scene(), 2);
        engine::Input::Push({engine::InputEvent::Type::pointerDown, at});
        eng.StepFrames(1);
        engine::Input::Push({engine::InputEvent::Type::pointerUp, at});
        eng.StepFrames(1);
    }
    bool inFlight() const {
        return BallsContainer::instance->childCount() > 0 || ShootHandler::instance->isShooting;
    }
    // One frame; fast-forward is pressed whenever it shows, as the bot does.
    void Frame() {
        if (engine::Time::frameCount() % 8 == 0)
            if (auto* ff = engine::ui::EventSystem::FindActiveButton("FastForwardButton")) {
                engine::Input::Push({engine::InputEvent::Type::pointerDown, ff->screenCenter()});
                engine::Input::Push({engine::InputEvent::Type::pointerUp, ff->screenCenter()});
            }
        eng.Step();
    }
};

void BM_FiredVolley(benchmark::State& state) {
    constexpr int BOX2D_FRAMES = 600;
    constexpr int MAX_FRAMES = 60 * 240;
    std::vector<double> box2dFrames;
    {
        LateGame box2d(false);
        for (int i = 0; i < BOX2D_FRAMES && box2d.inFlight(); ++i) {
            const auto t0 = Clock::now();
            box2d.Frame();
            box2dFrames.push_back(Ms(Clock::now() - t0));
        }
    }
    std::vector<double> frameMs;
    int peak = 0;
    for (auto _ : state) {
        LateGame game(true);
        frameMs.clear();
        peak = 0;
        for (int i = 0; i < MAX_FRAMES && game.inFlight(); ++i) {
            const auto t0 = Clock::now();
            game.Frame();
            frameMs.push_back(Ms(Clock::now() - t0));
            peak = std::max(peak, BallsContainer::instance->childCount());
        }
    }
    auto stats = [&](std::vector<double> v, const char* prefix) {
        if (v.empty()) return;
        double sum = 0;
        for (double x : v)
            sum += x;
        std::sort(v.begin(), v.end());
        const std::string p(prefix);
        state.counters[p + "mean_ms"] = sum / static_cast<double>(v.size());
        state.counters[p + "p99_ms"] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
        state.counters[p + "max_ms"] = v.back();
    };
    stats(frameMs, "");
    state.counters["frames"] = static_cast<double>(frameMs.size());
    state.counters["peak_balls"] = peak;
    // The solver's first frames beside Box2D's same frames.
    stats(std::vector<double>(frameMs.begin(), frameMs.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                     frameMs.size(), box2dFrames.size()))),
          "first_");
    stats(box2dFrames, "box2d_first_");
}
BENCHMARK(BM_FiredVolley)->Iterations(1)->Unit(benchmark::kMillisecond);

// A fixed workload timed beside the games, so that factors of runs on a host whose
// speed swings can be compared: the in-tree limit with 300 balls in a closed box of
// bricks, 600 steps; the median of three runs.
double ReferenceWorkloadMs() {
    std::vector<double> runs;
    for (int run = 0; run < 3; ++run) {
        limit::Balls l;
        l.boxes = {{-3.0f, -4.2f, -2.8f, 4.2f, -1},
                   {2.8f, -4.2f, 3.0f, 4.2f, -1},
                   {-3.0f, 4.0f, 3.0f, 4.2f, -1},
                   {-3.0f, -4.2f, 3.0f, -4.0f, -1}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 7; ++c) {
                const float x = -2.4f + 0.8f * static_cast<float>(c), y = 3.4f - 0.8f * static_cast<float>(r);
                l.boxes.push_back({x - 0.3f, y - 0.3f, x + 0.3f, y + 0.3f, static_cast<int>(l.lives.size())});
                l.lives.push_back(1 << 30);
            }
        for (int i = 0; i < 300; ++i) {
            const float a = 0.37f * static_cast<float>(i);
            l.x.push_back(-2.6f + 5.2f * std::fmod(0.618034f * static_cast<float>(i), 1.0f));
            l.y.push_back(-3.8f + 4.0f * std::fmod(0.3772f * static_cast<float>(i), 1.0f));
            l.vx.push_back(13.3f * std::cos(a));
            l.vy.push_back(13.3f * std::sin(a));
            l.r.push_back(0.11f);
        }
        l.Prepare();
        const auto t0 = Clock::now();
        for (int step = 0; step < 600; ++step)
            l.Step(STEP);
        runs.push_back(Ms(Clock::now() - t0));
        benchmark::DoNotOptimize(l.touches);
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

// The program next to this benchmark (build/X/bench/game_bench -> build/X/zentrix), or
// ZENTRIX_BENCH_PROGRAM.
std::filesystem::path ProgramPath() {
    if (const char* p = std::getenv("ZENTRIX_BENCH_PROGRAM")) return p;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("zentrix") : self.parent_path().parent_path() / "zentrix";
}

// One game of the program's bot, `zentrix --headless --autoplay 1 --seed N` in a
// data directory of its own: its game line (empty when it printed none) and the
// wall time of the whole run (start-up and splash included).
struct ProgramGame {
    nlohmann::json line;
    double wallSeconds = 0;
};
ProgramGame PlayProgramGame(const std::filesystem::path& program, int seed) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("zentrix_game_bench_seed" + std::to_string(seed));
    std::filesystem::remove_all(dir);
    const std::string command = "exec '" + program.string() + "' --headless --autoplay 1 --seed " +
                                std::to_string(seed) + " --data-dir '" + dir.string() + "' 2>/dev/null";
    ProgramGame game;
    const auto t0 = std::chrono::steady_clock::now();
    if (FILE* p = popen(command.c_str(), "r")) {
        std::string out;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        const int status = pclose(p);
        game.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::istringstream in(out);
        for (std::string l; status == 0 && std::getline(in, l);)
            if (!l.empty() && l[0] == '{') game.line = nlohmann::json::parse(l, nullptr, false);
    }
    std::filesystem::remove_all(dir);
    return game;
}

// Whole games played by the bot headless, one per seed (1 to N), as the program plays
// them: each seed's game is run by the program itself (see PlayProgramGame; the same
// game every run, frame for frame), its factor taken from the main thread's CPU time
// over the game (the game line's cpuMsPerFrame; the start-up is left out) and, beside
// it, from the wall time of the whole run. The reference workload is timed before
// every game and after the last, and each game is read against the mean of the two
// around it, so a host whose speed swings between games moves both sides alike.
// The bot's own share of a frame is taken in this process from the same seed's game
// on the game scene as the program builds it (AutoplayTiming), on a fresh engine.
// UTC is the simulated clock of a headless run, so the review prompt's delay and the
// ad gaps fall at the same frames on a slow host as on a fast one.
void BM_AutoplayRealTimeFactor(benchmark::State& state) {
    const int seeds = static_cast<int>(state.range(0));
    const std::filesystem::path program = ProgramPath();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError(("the program is not built: " + program.string()).c_str());
        return;
    }
    const bool printLines = std::getenv("ZENTRIX_BENCH_AUTOPLAY_LINES") != nullptr;
    std::vector<double> factors, wallFactors, references, ratios, shares;
    uint64_t frames = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        double referenceBefore = ReferenceWorkloadMs();
        references.push_back(referenceBefore);
        for (int seed = 1; seed <= seeds; ++seed) {
            const ProgramGame game = PlayProgramGame(program, seed);
            if (!game.line.is_object() || !game.line.contains("frames") || game.line.contains("stuck")) {
                state.SkipWithError(("seed " + std::to_string(seed) + ": no finished game").c_str());
                return;
            }
            if (printLines) std::fprintf(stderr, "seed %d %s\n", seed, game.line.dump().c_str());
            const auto gameFrames = game.line["frames"].get<uint64_t>();
            const double msPerFrame = game.line["cpuMsPerFrame"].get<double>();
            AutoplayTiming timing;
            {
                TempPrefs prefs;
                GameBounds::ResetWorldPos();
                engine::EngineConfig cfg;
                cfg.seed = static_cast<uint64_t>(seed);
                engine::Engine eng(cfg);
                engine::UtcClock::StartSimulated(*engine::UtcClock::Parse("2026-06-10T12:00:00Z"));
                struct SystemClockAfter {
                    ~SystemClockAfter() { engine::UtcClock::Install(nullptr); }
                } systemClockAfter;
                BuildGameScene(eng.scene(), GameSceneConfig::Load(GameSceneConfig::DefaultFile()));
                eng.StepFrames(1);
                std::ostringstream out;
                RunAutoplay(eng, 1, out, &timing);
            }
            const double referenceAfter = ReferenceWorkloadMs();
            references.push_back(referenceAfter);
            const double reference = (referenceBefore + referenceAfter) / 2;
            referenceBefore = referenceAfter;
            const double factor = (1000.0 / 60.0) / msPerFrame;
            factors.push_back(factor);
            wallFactors.push_back(static_cast<double>(gameFrames) / 60.0 / game.wallSeconds);
            // Game seconds played in the time the reference workload takes.
            ratios.push_back(factor * reference / 1000.0);
            shares.push_back(timing.botSeconds / (timing.stepSeconds + timing.botSeconds));
            frames += gameFrames;
            cpuMs += msPerFrame * static_cast<double>(gameFrames);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    auto spread = [&](const std::vector<double>& v, const std::string& name) {
        state.counters[name] = median(v);
        state.counters[name + "_min"] = *std::min_element(v.begin(), v.end());
        state.counters[name + "_max"] = *std::max_element(v.begin(), v.end());
    };
    spread(factors, "realtime_factor");
    spread(wallFactors, "wall_factor");
    spread(references, "reference_ms");
    spread(ratios, "ratio");
    spread(shares, "bot_share_of_frame");
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["ms_per_frame"] = cpuMs / static_cast<double>(frames);
    state.counters["overall_factor"] = (1000.0 / 60.0) / (cpuMs / static_cast<double>(frames));
}
BENCHMARK(BM_AutoplayRealTimeFactor)->ArgName("seeds")->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

// One software renderer on a surface of the screen's size, as the headless presenter
// and a window without a GPU draw.
struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    // caches: the cached layer and the shape atlas on (as the renderer ships) or off.
    SoftwareTarget(int w, int h, bool caches) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<engine::Renderer>(sdl);
        renderer->setLayerCache(caches);
        renderer->setShapeCache(caches);
    }
    ~SoftwareTarget() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
};

void BM_FrameDrawAndAllocations(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = w * 16 / 9;
    {
        GameWorld game(n, true);
        game.eng.Resize(w, h);
        game.eng.StepFrames(2); // the screens laid out for the size
        // The same frames drawn by the renderer as it ships (the unchanged leading items
        // copied from a cached layer, plain shapes from their pictures in the shape
        // atlas) and with every item drawn every frame, alternating; each pair of
        // frames compared pixel by pixel.
        SoftwareTarget cached(w, h, true), plain(w, h, false);
        auto draw = [&](SoftwareTarget& t) {
            t.renderer->DrawScene(game.eng.scene(), game.eng.physicsAlpha());
            SDL_RenderPresent(t.sdl);
        };
        for (int i = 0; i < 40; ++i) { // steady state: caches warm (the cover waits for 30 frames)
            game.eng.Step();
            draw(cached);
            draw(plain);
        }
        if (std::getenv("ZENTRIX_BENCH_ALLOC_TRACE")) {
            g_trace = true;
            game.eng.Step();
            draw(cached);
            g_trace = false;
        }
        double drawMs = 0, plainMs = 0, made = 0, coverFrames = 0, coverRects = 0, coverSettled = 0;
        int maxDiff = 0;
        uint64_t differentPixels = 0;
        uint64_t stepAllocs = 0, drawAllocs = 0, sdlAllocs = 0, plainSdlAllocs = 0;
        std::vector<double> frameMs;
        const bool noReference = std::getenv("ZENTRIX_BENCH_NO_REFERENCE") != nullptr;
        for (auto _ : state) {
            uint64_t a0 = g_allocations.load();
            game.eng.Step();
            uint64_t a1 = g_allocations.load();
            uint64_t s1 = g_sdlAllocations.load();
            auto t0 = Clock::now();
            draw(cached);
            frameMs.push_back(Ms(Clock::now() - t0));
            drawMs += frameMs.back();
            made += cached.renderer->lastFrameStats().shapesMade;
            coverFrames += cached.renderer->lastFrameStats().coverUsed ? 1 : 0;
            coverRects += cached.renderer->lastFrameStats().coverRects;
            coverSettled += cached.renderer->lastFrameStats().coverSettled;
            stepAllocs += a1 - a0;
            drawAllocs += g_allocations.load() - a1;
            sdlAllocs += g_sdlAllocations.load() - s1;
            if (noReference) continue; // the uncached side left out (for profiling)
            s1 = g_sdlAllocations.load();
            t0 = Clock::now();
            draw(plain);
            plainMs += Ms(Clock::now() - t0);
            plainSdlAllocs += g_sdlAllocations.load() - s1;
            state.PauseTiming();
            for (int y = 0; y < h; ++y) {
                const auto* a =
                    static_cast<const uint8_t*>(cached.surface->pixels) + y * cached.surface->pitch;
                const auto* b = static_cast<const uint8_t*>(plain.surface->pixels) + y * plain.surface->pitch;
                for (int x = 0; x < w * 4; x += 4) {
                    int d = 0;
                    for (int c = 0; c < 3; ++c)
                        d = std::max(d, std::abs(a[x + c] - b[x + c]));
                    differentPixels += d > 0;
                    maxDiff = std::max(maxDiff, d);
                }
            }
            state.ResumeTiming();
        }
        const double frames = static_cast<double>(state.iterations());
        if (g_sdlCounted) {
            state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdlAllocs) / frames;
            state.counters["uncached_sdl_allocs_per_frame"] = static_cast<double>(plainSdlAllocs) / frames;
        }
        std::sort(frameMs.begin(), frameMs.end());
        const engine::RenderStats& st = cached.renderer->lastFrameStats();
        state.counters["draw_ms"] = drawMs / frames;
        state.counters["draw_ms_p99"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 99 / 100)];
        state.counters["uncached_draw_ms"] = plainMs / frames;
        state.counters["items"] = st.items;
        state.counters["layer_items"] = st.layerItems;
        state.counters["cached_shapes"] = st.cachedShapes;
        state.counters["shapes_made_per_frame"] = made / frames;
        state.counters["cover_frames"] = coverFrames / frames;
        state.counters["cover_rects"] = coverRects / frames;
        state.counters["cover_settled_per_frame"] = coverSettled / frames;
        state.counters["max_pixel_diff"] = maxDiff;
        state.counters["different_pixels"] = static_cast<double>(differentPixels);
        state.counters["geometry_calls"] = st.geometryCalls;
        state.counters["text_draws"] = st.textDraws;
        state.counters["draw_calls"] = st.geometryCalls + st.textDraws;
        state.counters["step_allocs_per_frame"] = static_cast<double>(stepAllocs) / frames;
        state.counters["draw_allocs_per_frame"] = static_cast<double>(drawAllocs) / frames;
    }
}
BENCHMARK(BM_FrameDrawAndAllocations)
    ->ArgNames({"balls", "width"})
    ->Args({100, 450})
    ->Args({100, 1080})
    ->Args({500, 1080})
    ->Unit(benchmark::kMillisecond);

// The game's frame in a real window (needs an X server: run under xvfb-run), on the
// renderer SDL_RENDER_DRIVER names ("software", "opengl"): the main thread's work per
// frame (step, draw, present), in rounds of 60 frames alternating between the renderer
// as it ships and with its caches off.
void BM_WindowFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = w * 16 / 9;
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY (run under xvfb-run)");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    {
        GameWorld game(n, true);
        SDL_Window* window = SDL_CreateWindow("bench", 0, 0, w, h, 0);
        engine::PreferNativeWindowSurface(); // as the program's window does
        SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
        if (!sdl) {
            state.SkipWithError(SDL_GetError());
            if (window) SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdl, &info);
        int ow = w, oh = h;
        SDL_GetRendererOutputSize(sdl, &ow, &oh);
        game.eng.Resize(ow, oh);
        game.eng.StepFrames(2);
        {
            engine::Renderer renderer(sdl);
            // The main thread's CPU time (what it works, without waiting for the X
            // server, which a loaded host makes long), and the present's wall time.
            auto threadMs = [] {
                timespec t{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
            };
            double presentMs = 0;
            auto frame = [&] {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                }
                game.eng.Step();
                renderer.DrawScene(game.eng.scene(), game.eng.physicsAlpha());
                const auto p0 = Clock::now();
                SDL_RenderPresent(sdl);
                presentMs = Ms(Clock::now() - p0);
            };
            for (int i = 0; i < 10; ++i)
                frame();
            std::vector<double> cachedMs, plainMs, cachedCpu, plainCpu, cachedPresent, plainPresent;
            double coverFrames = 0;
            for (auto _ : state) {
                for (int side = 0; side < 2; ++side) {
                    renderer.setLayerCache(side == 0);
                    renderer.setShapeCache(side == 0);
                    for (int i = 0; i < 40; ++i) // the caches settle (the cover waits for 30 frames)
                        frame();
                    for (int i = 0; i < 60; ++i) {
                        const auto t0 = Clock::now();
                        const double c0 = threadMs();
                        frame();
                        (side == 0 ? cachedMs : plainMs).push_back(Ms(Clock::now() - t0));
                        (side == 0 ? cachedCpu : plainCpu).push_back(threadMs() - c0);
                        (side == 0 ? cachedPresent : plainPresent).push_back(presentMs);
                        if (side == 0) coverFrames += renderer.lastFrameStats().coverUsed ? 1 : 0;
                    }
                }
            }
            auto pct = [](std::vector<double>& v, int p) {
                std::sort(v.begin(), v.end());
                return v[std::min(v.size() - 1, v.size() * static_cast<size_t>(p) / 100)];
            };
            state.counters["work_ms_p50"] = pct(cachedMs, 50);
            state.counters["work_ms_p99"] = pct(cachedMs, 99);
            state.counters["cpu_ms_p50"] = pct(cachedCpu, 50);
            state.counters["cpu_ms_p99"] = pct(cachedCpu, 99);
            state.counters["present_ms_p50"] = pct(cachedPresent, 50);
            state.counters["uncached_work_ms_p50"] = pct(plainMs, 50);
            state.counters["uncached_work_ms_p99"] = pct(plainMs, 99);
            state.counters["uncached_cpu_ms_p50"] = pct(plainCpu, 50);
            state.counters["uncached_cpu_ms_p99"] = pct(plainCpu, 99);
            state.counters["uncached_present_ms_p50"] = pct(plainPresent, 50);
            state.counters["software"] = (info.flags & SDL_RENDERER_SOFTWARE) ? 1 : 0;
            state.counters["cover_frames"] = coverFrames / static_cast<double>(cachedMs.size());
            state.SetLabel(info.name ? info.name : "?");
        }
        SDL_DestroyRenderer(sdl);
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"balls", "width"})
    ->Args({100, 450})
    ->Args({100, 1080})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
