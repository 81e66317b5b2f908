// The ad layer's cost when idle: every unit loaded, the banner and its overlay on
// screen, nothing being shown. The same frame is measured with and without the ads
// layer in one run; the difference is the layer's cost per frame. The main-thread
// dispatcher must not allocate while its queue is empty (counted by this binary's
// operator new).
#include "ads/AdNetworksManager.h"
#include "ads/AdsSettings.h"
#include "ads/AllInOneMainThreadDispatcher.h"
#include "app/AdsLayer.h"
#include "app/Settings.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/runtime/Engine.h"
#include "engine/sdk/ads/MaxSdkStandIn.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The counting operator new below is matched by its own operator delete; GCC cannot
// see that through the inlining of the benchmark library's static objects.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> g_allocations{0};
} // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// An engine with (or without) the program's ads layer, run until every unit loaded.
std::unique_ptr<engine::Engine> Launch(bool withAds) {
    auto eng = std::make_unique<engine::Engine>();
    if (!withAds) return eng;
    std::string error;
    static std::optional<Settings> settings = Settings::Load({}, {}, error);
    engine::sdk::MaxSdkStandInConfig sdk;
    sdk.bannerRefreshSeconds = 0;
    engine::sdk::MaxSdkStandIn::Instance().Configure(sdk);
    BuildAdsLayer(eng->scene(), AdsLayerConfig::Load(AdsLayerConfig::DefaultFile(), *settings),
                  engine::PrefsStore::Current());
    eng->Step();
    auto* ads = AdNetworksManager::instanceIfAny();
    ads->InitializeMaxSdk();
    eng->StepFrames(5 * 60);
    ads->ShowBanner("", "", false);
    eng->StepFrames(60);
    return eng;
}

void BM_Frame(benchmark::State& state) {
    const bool withAds = state.range(0) != 0;
    AdNetworksManager::ResetStatics();
    auto eng = Launch(withAds);
    if (withAds) {
        auto* ads = AdNetworksManager::instanceIfAny();
        if (!ads || !ads->RewardedVideoLoaded("") || !ads->IsInterstitialLoaded("") ||
            !ads->IsBannerShowing())
            state.SkipWithError("the ads did not load");
    }
    for (auto _ : state)
        eng->Step();
    state.counters["ads"] = withAds;
    eng.reset();
    engine::sdk::MaxSdkStandIn::Instance().Reset();
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The dispatcher's per-frame run with an empty queue: no allocation.
void BM_DispatcherEmpty(benchmark::State& state) {
    engine::Engine eng;
    auto* dispatcher = eng.scene().CreateObject("Dispatcher")->AddComponent<AllInOneMainThreadDispatcher>();
    eng.Step();
    const long before = g_allocations.load();
    for (auto _ : state)
        dispatcher->OnFrame();
    state.counters["allocationsPerRun"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatcherEmpty);

} // namespace

BENCHMARK_MAIN();
