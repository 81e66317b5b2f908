#pragma once
// Small helpers on nlohmann/json that never throw: parsing returns an empty
// optional (with the parser's message when asked), typed reads return nullopt
// on a missing member or a wrong type.
#include "engine/io/ReadFile.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

using Json = nlohmann::json;

// Bounds for JSON from outside: no record, setting or answer of ours comes near
// them, and a deeper text would exhaust the stack of the recursive operations
// (copy, dump, compare) that every value goes through.
struct JsonLimits {
    std::size_t maxBytes = MAX_TEXT_FILE_BYTES;
    int maxDepth = 256;
};

// Empty when `text` is within `limits`; otherwise why not ("nested deeper than 256
// levels", "larger than ... bytes"). Looks at the brackets only: linear, no recursion.
std::string CheckJsonLimits(std::string_view text, JsonLimits limits = {});

// Parses a JSON text; nullopt when it is not valid JSON or exceeds `limits` (a text
// past them is not JSON to us). `error`, when given, receives the parser's message
// (with the byte position) or the limit.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr, JsonLimits limits = {});
// Reads (at most limits.maxBytes) and parses a file; nullopt when it cannot be read or
// parsed, with the reason in `error` ("cannot be read: ...", or the parser's message).
std::optional<Json> ParseJsonFile(const std::filesystem::path& path, std::string* error = nullptr,
                                  JsonLimits limits = {});
// Compact (indent < 0) or pretty text; invalid UTF-8 in strings is replaced, never thrown.
std::string DumpJson(const Json& value, int indent = -1);

// Member of an object by a dotted path ("a.b.c"); nullptr when any step is missing
// or not an object. The pointer points into `root`.
const Json* FindJsonPath(const Json& root, std::string_view dottedPath);

// Typed reads of one value. Integers must fit; a float read accepts any number.
std::optional<std::int64_t> JsonToInt64(const Json& value);
std::optional<double> JsonToDouble(const Json& value);
std::optional<bool> JsonToBool(const Json& value);
std::optional<std::string> JsonToString(const Json& value);

// The member `key` of an object, typed; nullopt when missing or of another type.
template <typename T> std::optional<T> JsonGet(const Json& object, const std::string& key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if constexpr (std::is_same_v<T, bool>) {
        return JsonToBool(*it);
    } else if constexpr (std::is_integral_v<T>) {
        auto v = JsonToInt64(*it);
        if (!v || !std::in_range<T>(*v)) return std::nullopt;
        return static_cast<T>(*v);
    } else if constexpr (std::is_floating_point_v<T>) {
        auto v = JsonToDouble(*it);
        if (!v) return std::nullopt;
        return static_cast<T>(*v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return JsonToString(*it);
    } else {
        static_assert(sizeof(T) == 0, "JsonGet supports bool, integers, floating point and std::string");
    }
}

// Short description of a value's type for messages: "an integer", "a string", ...
const char* JsonTypeName(const Json& value);

} // namespace engine
