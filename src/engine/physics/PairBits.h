#pragma once
// Ignored pairs among colliders that hold a slot, one bit per pair in a square matrix
// kept symmetric: a collider's pairs are one row, so the ball-pair pass that asks
// about one ball's neighbours reads one short row instead of probing a hash table
// spread over tens of megabytes. A crowded volley ignores a pair at every first
// meeting of two balls and keeps it for the balls' lifetime: with 5,000 balls that is
// about a million pairs, 3 MB here. Slots are reused; a released slot's row and column
// are cleared. Past MAX_SLOTS slots Acquire fails and the caller keeps its pairs
// elsewhere.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PairBits {
  public:
    // 8 MB at most for the whole matrix.
    static constexpr int MAX_SLOTS = 8192;

    // A free slot (its row and column clear), or -1 when MAX_SLOTS are in use.
    int Acquire();
    // Clears the slot's pairs and frees it.
    void Release(int slot);

    bool Test(int a, int b) const { return (_bits[Word(a, b)] >> (static_cast<unsigned>(b) & 63u)) & 1u; }
    // False when the pair was set already.
    bool Set(int a, int b);
    // False when the pair was not set.
    bool Clear(int a, int b);

    int slotsInUse() const { return _inUse; }

  private:
    size_t Word(int a, int b) const {
        return static_cast<size_t>(a) * _stride + (static_cast<size_t>(b) >> 6);
    }
    void Grow();

    size_t _stride = 0; // words per row: capacity / 64
    int _capacity = 0;
    int _inUse = 0;
    std::vector<uint64_t> _bits;
    std::vector<int> _free; // released slots, reused last in first out
    int _next = 0;          // slots below it were handed out at least once
};

} // namespace engine
