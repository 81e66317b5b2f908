// The engine's own cost per frame: hook walks, task resumption and the frame's
// fixed points, with 1,000 components that have per-frame hooks and 1,000 live
// tasks. Physics and drawing are not part of this load (no bodies, no presenter).
#include "engine/runtime/Engine.h"
#include "engine/tasks/Task.h"

#include <benchmark/benchmark.h>

namespace {

struct Ticker : engine::ComponentT<Ticker> {
    int frames = 0;
    int late = 0;
    void OnFrame() override { ++frames; }
    void OnLateFrame() override { ++late; }
};

struct Waiter : engine::ComponentT<Waiter> {
    int wakes = 0;
    engine::Task Loop(double period) {
        for (;;) {
            co_await engine::Wait(period);
            ++wakes;
        }
    }
};

void BM_EngineFrame(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    const int tasks = static_cast<int>(state.range(1));
    engine::Engine eng;
    auto& scene = eng.scene();
    for (int i = 0; i < components; ++i)
        scene.CreateObject("ticker")->AddComponent<Ticker>();
    auto* host = scene.CreateObject("tasks")->AddComponent<Waiter>();
    // Half wake every frame, half wait for a second: both kinds of bookkeeping.
    for (int i = 0; i < tasks; ++i)
        host->StartTask(host->Loop(i % 2 ? 0.0 : 1.0));
    eng.StepFrames(2);
    for (auto _ : state)
        eng.Step();
    state.counters["components"] = components;
    state.counters["tasks"] = static_cast<double>(eng.tasks().Count());
}
BENCHMARK(BM_EngineFrame)->Args({1000, 1000})->Args({0, 0})->Unit(benchmark::kMicrosecond);

// Creating and destroying short-lived objects each frame (balls, effects).
void BM_SpawnAndDestroy(benchmark::State& state) {
    engine::Engine eng;
    auto& scene = eng.scene();
    auto* tmpl = scene.CreateTemplate("ball");
    tmpl->AddComponent<Ticker>();
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            scene.Destroy(scene.Clone(tmpl));
        eng.Step();
    }
}
BENCHMARK(BM_SpawnAndDestroy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
