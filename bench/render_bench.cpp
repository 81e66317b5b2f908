// Off-screen drawing of frames with 1,000 sprites (the software renderer at the
// headless screen size): milliseconds per frame and SDL_RenderGeometry calls per frame.
#include "engine/render/Render.h"
#include "engine/runtime/Engine.h"
#include "engine/sdl/OffscreenPresenter.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace engine;

namespace {

// Lays the sprites out in rows of 40: i % 40 picks the column and i / 40 the row. With 1,000
// sprites that gives 25 rows, x from -2.6 to 2.47 and y from -4.5 to 4.14. All values derive from
// the index, so two runs build the same scene.
void BuildScene(Scene& scene, int sprites, bool labels) {
    auto* cam = scene.CreateObject("Main Camera");
    cam->AddComponent<Camera>()->orthographicSize = 5;
    const Shape shapes[] = {Shape::roundedBox, Shape::circle, Shape::star,
                            Shape::ring,       Shape::beam,   Shape::box};
    for (int i = 0; i < sprites; ++i) {
        auto* o = scene.CreateObject("Sprite");
        o->transform.SetPosition({-2.6f + (i % 40) * 0.13f, -4.5f + (i / 40) * 0.36f, 0});
        // 7 shares no factor with 360, so an angle comes back only after 360 sprites.
        o->transform.SetRotation(static_cast<float>(i * 7 % 360));
        auto* s = o->AddComponent<SpriteRenderer>();
        // Shape repeats every 6 sprites and sorting order every 4, so each order holds three
        // different shapes and neighbours in creation order never share one.
        s->shape = shapes[i % 6];
        s->size = {0.12f, 0.12f};
        s->color = Color(0.2f + (i % 5) * 0.15f, 0.5f, 1.0f - (i % 3) * 0.3f);
        s->sortingOrder = i % 4;
        // One sprite in ten gets a label: 100 labels for 1,000 sprites, with 97 different strings
        // (1 to 97), so three of them repeat.
        if (labels && i % 10 == 0) {
            auto* t = o->AddComponent<TextRenderer>();
            t->text = std::to_string(i % 97 + 1);
            t->fontSize = 0.12f;
        }
    }
}

void BM_RenderFrame(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    const bool labels = state.range(1) != 0;
    Engine eng(EngineConfig{.headless = true, .screenWidth = 1080, .screenHeight = 1920});
    BuildScene(eng.scene(), sprites, labels);
    OffscreenPresenter presenter;
    presenter.Render(eng.scene(), eng.physicsAlpha()); // warm the text cache
    double ms = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        presenter.Render(eng.scene(), eng.physicsAlpha());
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    // Nothing in the loop steps the engine or changes the scene, so the last frame's stats stand
    // for each timed frame.
    const RenderStats& st = presenter.lastFrameStats();
    state.counters["msPerFrame"] = ms / static_cast<double>(state.iterations());
    state.counters["geometryCallsPerFrame"] = st.geometryCalls;
    state.counters["textDrawsPerFrame"] = st.textDraws;
    state.counters["items"] = st.items;
    state.counters["triangles"] = st.triangles;
}
// The pairs are sprite count and labels off or on; the difference between the two rows is what the
// 100 labels cost.
BENCHMARK(BM_RenderFrame)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// Collection and tessellation alone, without rasterising: the share of a frame spent
// before the pixels.
void BM_CollectOnly(benchmark::State& state) {
    Engine eng(EngineConfig{.headless = true, .screenWidth = 1080, .screenHeight = 1920});
    BuildScene(eng.scene(), static_cast<int>(state.range(0)), false);
    DrawList list;
    for (auto _ : state) {
        Renderer::Collect(eng.scene(), list, 0);
        // Keeps the compiler from dropping the collected list as an unused result.
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_CollectOnly)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
