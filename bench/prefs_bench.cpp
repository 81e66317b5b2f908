// The end-of-turn commit of the preference store: what the main thread pays when a
// turn completes (the running game's record of a full playfield, best score,
// lifetime score, coins), with the store's crash safety as shipped (WAL, synchronous
// NORMAL: atomic, and kept through any end of the process once Save returns).
// Reports the median, 99th percentile and worst commit; the goal is a p99 under 2 ms.
// The second row is Flush (commit and checkpoint, durable through a power loss), what
// pause and quit pay.
// The store lives in $ZENTRIX_BENCH_DIR when set (to measure another disk), else
// in the system's temp folder.
#include "engine/prefs/PrefsStore.h"
#include "game/progress/SaveData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A record as large as a late game makes: every row of the field filled.
std::string FullFieldRecord(int turn) {
    Zentrix::Scripts::SaveData d;
    d.score = 400 + turn;
    d.balls = 150;
    d.coins = 900 + turn;
    d.pointerPosX = 0.25f;
    for (int r = 0; r < 12; ++r) {
        Zentrix::Scripts::RowSaveable row;
        row.posy = 4.0f - static_cast<float>(r) * 0.55f;
        for (int c = 0; c < 7; ++c) {
            Zentrix::Scripts::BlockSaveable b;
            b.type = c % 3 == 0 ? 1 : 0;
            b.hp = 300 + r * 7 + c + turn;
            b.posx = -2.4f + static_cast<float>(c) * 0.8f;
            b.isDouble = c == 5;
            row.blocks.push_back(b);
        }
        d.data.push_back(row);
    }
    return d.ToJson();
}

void BM_EndOfTurnCommit(benchmark::State& state) {
    const bool flush = state.range(0) != 0;
    const char* base = std::getenv("ZENTRIX_BENCH_DIR");
    fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                   ("zentrix-prefs-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    engine::PrefsStore store;
    if (!store.Open(dir).ok) {
        state.SkipWithError("cannot open the store");
        return;
    }
    // The keys a real profile holds besides the turn's own.
    for (int i = 0; i < 40; ++i)
        store.SetString("__shop_item_" + std::to_string(i), "bought");
    store.Save();

    std::vector<double> millis;
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        store.SetString("save", FullFieldRecord(turn));
        store.SetInt("zentrix_HIGHSCORE", 400 + turn);
        store.SetInt("zentrix_LIFETIMESCORE", 90000 + turn);
        store.SetInt("zentrix_SPECIALPOINTS", 900 + turn);
        const auto begin = std::chrono::steady_clock::now();
        bool ok = flush ? store.Flush() : store.Save();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ok);
        millis.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    std::sort(millis.begin(), millis.end());
    auto at = [&](double q) {
        return millis[std::min(millis.size() - 1, static_cast<size_t>(q * millis.size()))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = millis.back();
    state.counters["record_bytes"] = static_cast<double>(FullFieldRecord(0).size());
    store.Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_EndOfTurnCommit)
    ->ArgName("flush")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
