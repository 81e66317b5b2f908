#pragma once
// The names a stand-in's settings and log lines give the values of one of its enums:
// a fixed table of (value, name) pairs, looked up both ways.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace engine::sdk {

template <class E, std::size_t N> using NameTable = std::array<std::pair<E, const char*>, N>;

// The name of `value`, or `otherwise` for a value the table lacks.
template <class E, std::size_t N>
const char* NameIn(const NameTable<E, N>& table, E value, const char* otherwise) {
    for (const auto& [v, name] : table)
        if (v == value) return name;
    return otherwise;
}

// The value named `name`, if the table has it.
template <class E, std::size_t N>
std::optional<E> ValueIn(const NameTable<E, N>& table, std::string_view name) {
    for (const auto& [v, n] : table)
        if (name == n) return v;
    return std::nullopt;
}

} // namespace engine::sdk
