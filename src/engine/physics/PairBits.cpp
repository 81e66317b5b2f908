/*
 * Hands out slots and keeps one bit for each pair of them. Acquire prefers a released slot and
 * otherwise grows the bit store by a row; Release clears the pairs of its slot, which lets Acquire
 * reuse it as it is.
 */
#include "engine/physics/PairBits.h"

namespace engine {

int PairBits::Acquire() {
    int slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        if (_next == MAX_SLOTS) return -1;
        // Slot 2 makes _next 3, and the Row(3) = 3 bits then needed round up to one word.
        slot = _next++;
        // The new row (its pairs with every lower slot) starts clear.
        _bits.resize((Row(_next) + 63) / 64, 0);
    }
    ++_inUse;
    return slot;
}

void PairBits::Release(int slot) {
    if (slot < 0 || slot >= _next) return;
    // The slot's own row, then its bit in every later row.
    for (size_t bit = Row(slot), end = Row(slot) + static_cast<size_t>(slot); bit < end;) {
        // Whole words are cleared at once; bits at either end, whose word may also hold
        // neighbouring rows, go one by one.
        if ((bit & 63) == 0 && end - bit >= 64) {
            _bits[bit >> 6] = 0;
            bit += 64;
        } else {
            _bits[bit >> 6] &= ~(uint64_t{1} << (bit & 63));
            ++bit;
        }
    }
    for (int later = slot + 1; later < _next; ++later) {
        const size_t bit = Row(later) + static_cast<size_t>(slot);
        _bits[bit >> 6] &= ~(uint64_t{1} << (bit & 63));
    }
    _free.push_back(slot);
    --_inUse;
}

bool PairBits::Set(int a, int b) {
    const size_t bit = Bit(a, b);
    const uint64_t mask = uint64_t{1} << (bit & 63);
    uint64_t& word = _bits[bit >> 6];
    if (word & mask) return false;
    word |= mask;
    return true;
}

bool PairBits::Clear(int a, int b) {
    const size_t bit = Bit(a, b);
    const uint64_t mask = uint64_t{1} << (bit & 63);
    uint64_t& word = _bits[bit >> 6];
    if (!(word & mask)) return false;
    word &= ~mask;
    return true;
}

} // namespace engine
