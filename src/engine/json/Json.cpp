/*
 * Turns outside text into Json values and reads them back without throwing. Text passes a linear
 * scan for size and nesting before the parser sees it, and a file goes through the bounded read
 * first, then the same path. Failures come back as an empty optional or a null pointer, with a
 * reason from the parsing calls when asked.
 */
#include "engine/json/Json.h"

#include "engine/io/ReadFile.h"

namespace engine {

std::string CheckJsonLimits(std::string_view text, JsonLimits limits) {
    if (text.size() > limits.maxBytes) return "larger than " + std::to_string(limits.maxBytes) + " bytes";
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string and brackets
            // after it are still not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[1]]" passes and "[[[" stops at its third bracket.
            if (++depth > limits.maxDepth)
                return "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
        } else if (c == ']' || c == '}') {
            // Unmatched closers can take this below zero; rejecting such text is left to the
            // parser.
            --depth;
        }
    }
    return {};
}

namespace {

// nlohmann's own builder of the value, keeping the first error's text instead of
// throwing it: the browser build cannot catch exceptions (a throw ends the page).
class QuietDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
  public:
    QuietDomParser(Json& result, std::string& error) : json_sax_dom_parser(result, false), _error(error) {}
    // Hides the base method rather than overriding it: sax_parse is a template on the handler's
    // type, so it must be given a QuietDomParser pointer to reach this one.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        if (_error.empty()) _error = ex.what();
        return json_sax_dom_parser::parse_error(position, token, ex);
    }

  private:
    std::string& _error;
};

} // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error, JsonLimits limits) {
    if (std::string why = CheckJsonLimits(text, limits); !why.empty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    Json result;
    std::string why;
    QuietDomParser builder(result, why);
    // Either sign of failure discards the partly built value.
    if (!Json::sax_parse(text.begin(), text.end(), &builder) || !why.empty()) {
        if (error) *error = why.empty() ? std::string("not JSON") : why;
        return std::nullopt;
    }
    return result;
}

std::optional<Json> ParseJsonFile(const std::filesystem::path& path, std::string* error, JsonLimits limits) {
    std::string text, why;
    if (!ReadFileBounded(path, limits.maxBytes, text, why)) {
        if (error) *error = "cannot be read: " + why;
        return std::nullopt;
    }
    return ParseJson(text, error, limits);
}

std::string DumpJson(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

const Json* FindJsonPath(const Json& root, std::string_view dottedPath) {
    const Json* node = &root;
    while (true) {
        auto dot = dottedPath.find('.');
        // For "a.b" the first pass looks up "a" and the second "b", where no dot is left and the
        // node is returned. A key that itself contains a dot cannot be reached.
        std::string_view part = dottedPath.substr(0, dot);
        if (!node->is_object()) return nullptr;
        auto it = node->find(std::string(part));
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) return node;
        dottedPath.remove_prefix(dot + 1);
    }
}

std::optional<std::int64_t> JsonToInt64(const Json& value) {
    // is_number_integer is also true for unsigned values, which need the range check below:
    // 9223372036854775808 gives nullopt. A float such as 1.0 is refused too.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (!std::in_range<std::int64_t>(u)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

std::optional<double> JsonToDouble(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    // Integers beyond 2^53 may be rounded here.
    return value.get<double>();
}

std::optional<bool> JsonToBool(const Json& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<std::string> JsonToString(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

const char* JsonTypeName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number";
    default:
        return "an unsupported value";
    }
}

} // namespace engine
