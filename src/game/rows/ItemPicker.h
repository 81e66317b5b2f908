#pragma once
// Weighted draw: each item is chosen with probability weight / total weight.
#include "game/session/GameRandom.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Zentrix::Scripts {

template <class T> class ItemPicker {
  public:
    // The chosen item, or T{} when every weight is 0 (or there is no item). An empty
    // item in the list is a valid choice: "nothing here".
    static T Pick(std::vector<std::pair<T, std::int32_t>> itemsAndTheirProbabilities) {
        std::int64_t total = 0;
        for (const auto& p : itemsAndTheirProbabilities)
            total += std::max<std::int32_t>(p.second, 0);
        const std::int64_t r =
            total > 0 ? GameRandom::Range(0, static_cast<int>(std::min<std::int64_t>(total, INT32_MAX))) : 0;
        std::stable_sort(itemsAndTheirProbabilities.begin(), itemsAndTheirProbabilities.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        std::int64_t sum = 0;
        for (auto& p : itemsAndTheirProbabilities) {
            sum += std::max<std::int32_t>(p.second, 0);
            if (r < sum) return p.first;
        }
        return T{};
    }
};

} // namespace Zentrix::Scripts
