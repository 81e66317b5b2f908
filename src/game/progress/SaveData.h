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

    // Limits of a record the game accepts; a real field holds about ten rows of seven.
    static constexpr size_t MAX_ROWS = 100;
    static constexpr size_t MAX_BLOCKS_PER_ROW = 64;

    // Compact JSON; floats in the shortest form that reads back to the same 32-bit value.
    std::string ToJson() const;
    // nullopt (with the reason in `error`) for a text that is not a record the game can
    // apply: not JSON (a number beyond the 32-bit float range included), a field of the
    // wrong type, more than MAX_ROWS rows or MAX_BLOCKS_PER_ROW objects in a row, a kind
    // outside 0..6, a negative score or coin count, or fewer than one ball. Missing keys
    // read as 0, false or empty; unknown keys are ignored.
    static std::optional<SaveData> FromJson(std::string_view text, std::string* error = nullptr);
};

} // namespace Zentrix::Scripts
