#pragma once
// The game's random numbers: one generator per engine, seeded from the engine's
// seed, so a headless run with the same seed and input plays the same game.
// Main thread only.
#include <cstdint>

namespace Zentrix::Scripts {

class GameRandom {
  public:
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Restarts the sequence (tests); the next engine reseeds from its own seed.
    static void Seed(uint64_t seed);
};

} // namespace Zentrix::Scripts
