#include "engine/physics/PairBits.h"

#include <algorithm>
#include <bit>

namespace engine {

int PairBits::Acquire() {
    int slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        if (_next == MAX_SLOTS) return -1;
        if (_next == _capacity) Grow();
        slot = _next++;
    }
    ++_inUse;
    return slot;
}

void PairBits::Release(int slot) {
    if (slot < 0 || slot >= _next) return;
    uint64_t* row = &_bits[Word(slot, 0)];
    for (size_t w = 0; w < _stride; ++w)
        for (uint64_t bits = row[w]; bits != 0; bits &= bits - 1) {
            const int other = static_cast<int>(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
            _bits[Word(other, slot)] &= ~(uint64_t{1} << (static_cast<unsigned>(slot) & 63u));
        }
    std::fill(row, row + _stride, 0);
    _free.push_back(slot);
    --_inUse;
}

bool PairBits::Set(int a, int b) {
    const uint64_t bitB = uint64_t{1} << (static_cast<unsigned>(b) & 63u);
    uint64_t& wordA = _bits[Word(a, b)];
    if (wordA & bitB) return false;
    wordA |= bitB;
    _bits[Word(b, a)] |= uint64_t{1} << (static_cast<unsigned>(a) & 63u);
    return true;
}

bool PairBits::Clear(int a, int b) {
    const uint64_t bitB = uint64_t{1} << (static_cast<unsigned>(b) & 63u);
    uint64_t& wordA = _bits[Word(a, b)];
    if (!(wordA & bitB)) return false;
    wordA &= ~bitB;
    _bits[Word(b, a)] &= ~(uint64_t{1} << (static_cast<unsigned>(a) & 63u));
    return true;
}

void PairBits::Grow() {
    const int capacity = std::min(MAX_SLOTS, std::max(64, _capacity * 2));
    const size_t stride = static_cast<size_t>(capacity) / 64;
    std::vector<uint64_t> bits(static_cast<size_t>(capacity) * stride, 0);
    for (int r = 0; r < _capacity; ++r)
        std::copy_n(&_bits[static_cast<size_t>(r) * _stride], _stride,
                    &bits[static_cast<size_t>(r) * stride]);
    _bits.swap(bits);
    _stride = stride;
    _capacity = capacity;
}

} // namespace engine
