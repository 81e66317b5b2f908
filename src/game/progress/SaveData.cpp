#include "game/progress/SaveData.h"

#include "engine/json/Json.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace Zentrix::Scripts {
namespace {
// Ordered keys and 32-bit floats: the text keeps the field order, prints each float in
// its shortest round-trip form ("0.5", "3.0") and parses floats straight into 32 bits.
using SaveJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                      std::uint64_t, float>;

constexpr int KIND_MAX = 6;

struct Reader {
    std::string error;

    bool Fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }
    bool Int(const SaveJson& obj, const char* key, std::int32_t& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number_integer()) return Fail(std::string("\"") + key + "\" is not an integer");
        if (it->is_number_unsigned()) {
            auto v = it->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return Fail(std::string("\"") + key + "\" is out of range");
            out = static_cast<std::int32_t>(v);
            return true;
        }
        auto v = it->get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return Fail(std::string("\"") + key + "\" is out of range");
        out = static_cast<std::int32_t>(v);
        return true;
    }
    bool Float(const SaveJson& obj, const char* key, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number()) return Fail(std::string("\"") + key + "\" is not a number");
        out = it->get<float>();
        return true;
    }
    bool Bool(const SaveJson& obj, const char* key, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_boolean()) return Fail(std::string("\"") + key + "\" is not a boolean");
        out = it->get<bool>();
        return true;
    }
    // The array under `key`, or nullptr when missing; false for another type.
    bool Array(const SaveJson& obj, const char* key, const SaveJson*& out) {
        out = nullptr;
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_array()) return Fail(std::string("\"") + key + "\" is not an array");
        out = &*it;
        return true;
    }
};
} // namespace

std::string SaveData::ToJson() const {
    SaveJson rows = SaveJson::array();
    for (const auto& r : data) {
        SaveJson blocks = SaveJson::array();
        for (const auto& b : r.blocks) {
            SaveJson jb = SaveJson::object();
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
    return j.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::optional<SaveData> SaveData::FromJson(std::string_view text, std::string* error) {
    Reader rd;
    auto fail = [&]() -> std::optional<SaveData> {
        if (error) *error = rd.error;
        return std::nullopt;
    };
    // A deeper or larger text is no record of ours; parsing it could exhaust the stack.
    if (std::string why = engine::CheckJsonLimits(text); !why.empty()) {
        rd.Fail("not JSON (" + why + ")");
        return fail();
    }
    SaveJson j = SaveJson::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        rd.Fail("not JSON");
        return fail();
    }
    if (!j.is_object()) {
        rd.Fail("not a JSON object");
        return fail();
    }
    SaveData d;
    const SaveJson* rows = nullptr;
    if (!rd.Int(j, "score", d.score) || !rd.Int(j, "balls", d.balls) || !rd.Int(j, "coins", d.coins) ||
        !rd.Float(j, "pointerPosX", d.pointerPosX) || !rd.Array(j, "data", rows))
        return fail();
    if (d.score < 0 || d.coins < 0) {
        rd.Fail("negative score or coins");
        return fail();
    }
    if (d.balls < 1) {
        rd.Fail("fewer than one ball");
        return fail();
    }
    if (rows) {
        if (rows->size() > MAX_ROWS) {
            rd.Fail(std::to_string(rows->size()) + " rows");
            return fail();
        }
        d.data.reserve(rows->size());
        for (const auto& jr : *rows) {
            if (!jr.is_object()) {
                rd.Fail("a row is not an object");
                return fail();
            }
            RowSaveable r;
            const SaveJson* blocks = nullptr;
            if (!rd.Float(jr, "posy", r.posy) || !rd.Array(jr, "blocks", blocks)) return fail();
            if (blocks) {
                if (blocks->size() > MAX_BLOCKS_PER_ROW) {
                    rd.Fail(std::to_string(blocks->size()) + " objects in a row");
                    return fail();
                }
                for (const auto& jb : *blocks) {
                    if (!jb.is_object()) {
                        rd.Fail("an object of a row is not an object");
                        return fail();
                    }
                    BlockSaveable b;
                    if (!rd.Int(jb, "hp", b.hp) || !rd.Bool(jb, "isDouble", b.isDouble) ||
                        !rd.Float(jb, "posx", b.posx) || !rd.Int(jb, "type", b.type))
                        return fail();
                    if (b.type < 0 || b.type > KIND_MAX) {
                        rd.Fail("kind " + std::to_string(b.type) + " is not 0..6");
                        return fail();
                    }
                    r.blocks.push_back(b);
                }
            }
            d.data.push_back(std::move(r));
        }
    }
    if (error) error->clear();
    return d;
}

} // namespace Zentrix::Scripts
