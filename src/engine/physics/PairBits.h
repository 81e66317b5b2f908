#pragma once
// Ignored pairs among colliders that hold a slot, one bit per pair: a triangular bit
// matrix (pair a, b with a > b at bit a(a-1)/2 + b), so a test or a change is one
// word, and the whole store is small enough for the caches. A crowded volley ignores
// a pair at every first meeting of two balls and keeps it for the balls' lifetime:
// with 5,000 balls that is about a million pairs, which a hash table spreads over
// tens of megabytes; here the 12.5 million possible pairs take 1.6 MB (6.25 MB at
// 10,000). Slots are reused; a released slot's pairs are cleared. Past MAX_SLOTS slots
// Acquire fails and the caller keeps its pairs elsewhere (slowly).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PairBits {
  public:
    // 16.8 MB at most for the whole matrix (it grows with the slots handed out).
    static constexpr int MAX_SLOTS = 16384;

    // A free slot (no pair set with it), or -1 when MAX_SLOTS are in use.
    int Acquire();
    // Clears the slot's pairs and frees it.
    void Release(int slot);

    // For two different slots.
    bool Test(int a, int b) const { return (_bits[Bit(a, b) >> 6] >> (Bit(a, b) & 63u)) & 1u; }
    // Starts loading the pair's word (a test or change of it follows soon).
    void Prefetch(int a, int b) const { __builtin_prefetch(&_bits[Bit(a, b) >> 6]); }
    // False when the pair was set already.
    bool Set(int a, int b);
    // False when the pair was not set.
    bool Clear(int a, int b);

    int slotsInUse() const { return _inUse; }

  private:
    static size_t Row(int a) { return static_cast<size_t>(a) * static_cast<size_t>(a - 1) / 2; }
    static size_t Bit(int a, int b) {
        return a > b ? Row(a) + static_cast<size_t>(b) : Row(b) + static_cast<size_t>(a);
    }

    int _inUse = 0;
    int _next = 0;               // slots below it were handed out at least once
    std::vector<uint64_t> _bits; // the rows of slots below _next
    std::vector<int> _free;      // released slots, reused last in first out
};

} // namespace engine
