#pragma once
// The saved running game: one record per completed turn, written as a compact JSON
// text whose keys are the field names below, in this order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zentrix::Scripts {

struct BlockSaveable {
    std::int32_t hp = 0;   // a brick's life; 0 for other kinds
    bool isDouble = false; // a brick's doubled-life flag
    float posx = 0;        // world x
    std::int32_t type = 0; // RowObject::ObjectType as its number
};

struct RowSaveable {
    std::vector<BlockSaveable> blocks;
    float posy = 0; // world y of the row
};

struct SaveData {
    std::int32_t score = 0;
    std::int32_t balls = 0;        // the player's ball count
    std::int32_t coins = 0;        // the coin balance when the record was taken
    float pointerPosX = 0;         // world x of the launch point
    std::vector<RowSaveable> data; // the live rows, oldest first

    // What a real game can hold. A record beyond the first two is no game of ours and
    // is dropped; values beyond the others are brought into range when read.
    static constexpr size_t MAX_ROWS = 100; // a field holds about ten rows of seven
    static constexpr size_t MAX_BLOCKS_PER_ROW = 64;
    static constexpr std::int32_t MAX_SCORE = 1'000'000;     // one row a turn
    static constexpr std::int32_t MAX_BALLS = 1'000;         // at most one +1 a row
    static constexpr std::int32_t MAX_COINS = 1'000'000'000; // far above any balance
    static constexpr std::int32_t MAX_LIFE = 2 * MAX_SCORE;  // a doubled brick of the best score
    static constexpr float MAX_COORDINATE = 100;             // world units; the field is 6 x 8

    // Compact JSON; floats in the shortest form that reads back to the same 32-bit value.
    std::string ToJson() const;
    // Reads a record leniently. nullopt (with the reason in `error`) only for a text that
    // is no record at all: not JSON (or past the JSON limits), not a JSON object, or more
    // than MAX_ROWS rows or MAX_BLOCKS_PER_ROW objects in a row. Otherwise missing keys
    // read as 0, false or empty and unknown keys are ignored; a value of the wrong type
    // reads as its default (2.0 is a whole number); numbers are brought into the ranges
    // above; fewer than one ball becomes one; a row or object whose position is not a
    // number within MAX_COORDINATE is skipped; a kind without a template stays (the row
    // rebuild skips it). Each repair is described in `repairs` when given.
    static std::optional<SaveData> FromJson(std::string_view text, std::string* error = nullptr,
                                            std::vector<std::string>* repairs = nullptr);
};

} // namespace Zentrix::Scripts
