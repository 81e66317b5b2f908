/*
 * Turns a game record into compact JSON and reads it back, repairing what it can. ToJson builds
 * the tree from the innermost blocks outwards. FromJson parses the text, refuses it outright if it
 * is no record or holds too many entries, and otherwise passes each field to a Reader, which
 * checks type and range and notes each repair. Where a bad position makes an entry unusable,
 * Reader returns false and FromJson skips that block or row while the rest is kept.
 */
#include "game/progress/SaveData.h"

#include "engine/json/Json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Zentrix::Scripts {
namespace {
// Ordered keys and 32-bit floats: the text keeps the field order, prints each float in
// its shortest round-trip form ("0.5", "3.0") and parses floats straight into 32 bits.
using SaveJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                      std::uint64_t, float>;

// Reads a record leniently: a missing or unusable value gives its default (0, false,
// empty), a number outside what a real game can hold is brought into range, and each
// such repair is noted.
struct Reader {
    // Not owned; with nullptr the repairs are still made but not described.
    std::vector<std::string>* repairs = nullptr;

    void Note(std::string what) {
        if (repairs) repairs->push_back(std::move(what));
    }
    // A whole number in [lo, hi]; 2.0 counts as 2. Missing: the default, silently.
    void Int(const engine::Json& obj, const char* key, std::int32_t& out, std::int64_t lo, std::int64_t hi,
             const std::string& where = "") {
        auto it = obj.find(key);
        // The caller's value stays in place, so the defaults of the record's structs decide what a
        // missing key means.
        if (it == obj.end()) return;
        std::optional<std::int64_t> v = engine::JsonToInt64(*it);
        // Second chance for numbers that did not convert directly: 2.5 is still refused, while a
        // whole value such as 1e30 goes on to be clamped.
        if (!v && it->is_number_float()) {
            const double d = it->get<double>();
            // Casting a double outside the 64-bit range is undefined, so both ends saturate first.
            // INT64_MAX becomes 2^63 as a double, one above the largest integer, which is why the
            // comparison has to include equality.
            if (std::isfinite(d) && d == std::trunc(d))
                v = d <= static_cast<double>(INT64_MIN)   ? INT64_MIN
                    : d >= static_cast<double>(INT64_MAX) ? INT64_MAX
                                                          : static_cast<std::int64_t>(d);
        }
        if (!v) {
            // The note says 0 because the callers pass fields that hold 0; nothing is assigned
            // here.
            Note(where + "\"" + key + "\" is " + engine::JsonTypeName(*it) +
                 ", not a whole number; read as 0");
            return;
        }
        const std::int64_t c = std::clamp(*v, lo, hi);
        if (c != *v)
            Note(where + "\"" + key + "\" " + std::to_string(*v) + " is outside " + std::to_string(lo) +
                 ".." + std::to_string(hi) + "; read as " + std::to_string(c));
        // Cannot lose bits as long as the caller's lo and hi fit in 32 bits.
        out = static_cast<std::int32_t>(c);
    }
    // A finite number within +-limit; false (the caller drops what it belongs to) when
    // present and not such a number.
    bool Float(const engine::Json& obj, const char* key, float& out, float limit,
               const std::string& where = "") {
        auto it = obj.find(key);
        // A missing key counts as success and leaves the default, so a row without "posy" is kept
        // at 0.
        if (it == obj.end()) return true;
        std::optional<double> v = engine::JsonToDouble(*it);
        // Checked as a double before narrowing, so a huge value cannot turn into infinity in the
        // float.
        if (!v || !std::isfinite(*v) || std::fabs(*v) > limit) {
            Note(where + "\"" + key + "\" is not a number within +-" +
                 std::to_string(static_cast<int>(limit)));
            return false;
        }
        out = static_cast<float>(*v);
        return true;
    }
    void Bool(const engine::Json& obj, const char* key, bool& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        // Strict on type: the numbers 0 and 1 are not taken as flags.
        if (!it->is_boolean()) {
            Note(where + "\"" + key + "\" is " + engine::JsonTypeName(*it) +
                 ", not true or false; read as false");
            return;
        }
        out = it->get<bool>();
    }
    // The array under `key`; nullptr when missing or (noted) of another type.
    const engine::Json* Array(const engine::Json& obj, const char* key, const std::string& where = "") {
        auto it = obj.find(key);
        if (it == obj.end()) return nullptr;
        if (!it->is_array()) {
            Note(where + "\"" + key + "\" is " + engine::JsonTypeName(*it) + ", not an array; read as empty");
            return nullptr;
        }
        // Points into the parsed document, so it is valid only while that document lives.
        return &*it;
    }
};
} // namespace

std::string SaveData::ToJson() const {
    // Created as an array explicitly, so that a game without rows writes [] instead of null.
    SaveJson rows = SaveJson::array();
    for (const auto& r : data) {
        SaveJson blocks = SaveJson::array();
        for (const auto& b : r.blocks) {
            SaveJson jb = SaveJson::object();
            // The ordered map writes keys in the order of insertion, so moving these assignments
            // changes the saved text.
            jb["hp"] = b.hp;
            jb["isDouble"] = b.isDouble;
            jb["posx"] = b.posx;
            jb["type"] = b.type;
            blocks.push_back(std::move(jb));
        }
        SaveJson jr = SaveJson::object();
        jr["blocks"] = std::move(blocks);
        jr["posy"] = r.posy;
        rows.push_back(std::move(jr));
    }
    SaveJson j = SaveJson::object();
    j["score"] = score;
    j["balls"] = balls;
    j["coins"] = coins;
    j["pointerPosX"] = pointerPosX;
    j["data"] = std::move(rows);
    // Indent -1 keeps everything on one line. The replace handler substitutes invalid UTF-8
    // instead of throwing.
    return j.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::optional<SaveData> SaveData::FromJson(std::string_view text, std::string* error,
                                           std::vector<std::string>* repairs) {
    // Lets each refusal fill the optional error text and return nullopt in one statement.
    auto fail = [&](std::string why) -> std::optional<SaveData> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string parseError;
    std::optional<engine::Json> parsed = engine::ParseJson(text, &parseError);
    if (!parsed) return fail("not JSON (" + parseError + ")");
    const engine::Json& j = *parsed;
    if (!j.is_object()) return fail("not a JSON object");
    Reader rd{repairs};
    SaveData d;
    rd.Int(j, "score", d.score, 0, MAX_SCORE);
    // Starts from 0 so that a missing or unusable count falls into the check below. A count of -5
    // is first clamped to 0 and then raised to 1, which leaves two notes.
    d.balls = 0;
    rd.Int(j, "balls", d.balls, 0, MAX_BALLS);
    if (d.balls < 1) {
        rd.Note("fewer than one ball; the game goes on with one");
        d.balls = 1;
    }
    rd.Int(j, "coins", d.coins, 0, MAX_COINS);
    // A bad launch position is replaced by 0 instead of costing the whole record.
    if (!rd.Float(j, "pointerPosX", d.pointerPosX, MAX_COORDINATE)) d.pointerPosX = 0;
    const engine::Json* rows = rd.Array(j, "data");
    // Comes before the reserve and the loop, so an oversized record is refused without allocating
    // for its rows.
    if (rows && rows->size() > MAX_ROWS)
        return fail(std::to_string(rows->size()) + " rows, more than any game can have");
    if (rows) {
        d.data.reserve(rows->size());
        for (size_t i = 0; i < rows->size(); ++i) {
            const engine::Json& jr = (*rows)[i];
            // Rows and objects are numbered from 1 in the messages, while the loops count from 0.
            const std::string where = "row " + std::to_string(i + 1) + ": ";
            if (!jr.is_object()) {
                rd.Note(where + "not an object; skipped");
                continue;
            }
            RowSaveable r;
            if (!rd.Float(jr, "posy", r.posy, MAX_COORDINATE, where)) {
                rd.Note(where + "skipped");
                continue;
            }
            const engine::Json* blocks = rd.Array(jr, "blocks", where);
            // Refuses the whole record, not just this row, unlike the skips around it.
            if (blocks && blocks->size() > MAX_BLOCKS_PER_ROW)
                return fail(where + std::to_string(blocks->size()) + " objects, more than any row can hold");
            // A row without a usable "blocks" array is still added, with no objects; data [{}]
            // gives one empty row at posy 0.
            if (blocks)
                for (size_t k = 0; k < blocks->size(); ++k) {
                    const engine::Json& jb = (*blocks)[k];
                    const std::string at = where + "object " + std::to_string(k + 1) + ": ";
                    if (!jb.is_object()) {
                        rd.Note(at + "not an object; skipped");
                        continue;
                    }
                    BlockSaveable b;
                    rd.Int(jb, "hp", b.hp, 0, MAX_LIFE, at);
                    rd.Bool(jb, "isDouble", b.isDouble, at);
                    // Missing "posx" keeps the block at 0; only a present but unusable value drops
                    // it.
                    if (!rd.Float(jb, "posx", b.posx, MAX_COORDINATE, at)) {
                        rd.Note(at + "skipped");
                        continue;
                    }
                    // A kind without a template is skipped when the row is rebuilt ("NULL").
                    rd.Int(jb, "type", b.type, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max(), at);
                    r.blocks.push_back(b);
                }
            d.data.push_back(std::move(r));
        }
    }
    // Clears what an earlier call may have left in the string. Repairs are not cleared: new notes
    // are appended to the caller's list.
    if (error) error->clear();
    return d;
}

} // namespace Zentrix::Scripts
