/*
 * Draws integers and floats from one shared 64-bit Mersenne Twister. Both Range overloads go
 * through Rng, which reseeds when the engine generation has changed.
 */
#include "game/session/GameRandom.h"

#include "engine/runtime/Engine.h"
#include "engine/time/Time.h"

#include <random>

namespace Zentrix::Scripts {
namespace {
struct State {
    std::mt19937_64 rng{1};
    uint64_t generation = ~0ull;
};
State& S() {
    static State s;
    return s;
}
std::mt19937_64& Rng() {
    State& s = S();
    if (s.generation != engine::Time::generation()) {
        s.generation = engine::Time::generation();
        auto* e = engine::Engine::Current();
        s.rng.seed(e ? e->seed() : 1);
    }
    return s.rng;
}
} // namespace

int GameRandom::Range(int minInclusive, int maxExclusive) {
    // An empty range consumes no draw, so it leaves the sequence where it was.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Rejection keeps the draw uniform and independent of the library's distributions,
    // so a seed plays the same game everywhere.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // The limit is a multiple of span. For span 10 it ends in 610, and the six values from there
    // to UINT64_MAX are drawn again.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t v;
    do {
        v = Rng()();
    } while (v >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(v % span));
}

float GameRandom::Range(float minInclusive, float maxInclusive) {
    double unit = static_cast<double>(Rng()() >> 11) * (1.0 / 9007199254740991.0); // [0, 1]
    return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * unit);
}

void GameRandom::Seed(uint64_t seed) {
    State& s = S();
    // Recording the current generation stops Rng from replacing this seed on the next draw.
    s.generation = engine::Time::generation();
    s.rng.seed(seed);
}

} // namespace Zentrix::Scripts
