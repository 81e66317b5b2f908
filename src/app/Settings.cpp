/*
 * Builds one settings tree from layers and answers typed reads from it by dotted path.
 * LoadDefaults comes first: it replaces the whole tree and fills _defaults and _ranges, which
 * _Merge then uses to check each later layer. MergeFile and ApplyOverride both end in MergeJson,
 * so files and command-line values obey the same rules. _sources records which layer set a path,
 * so that errors can name it. Typed reads go through _Find and fall back to the caller's default,
 * noting a wrong type in _errors instead of failing.
 */
#include "app/Settings.h"

#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Network.h"
#include "engine/net/Url.h"
#include "engine/os/Environment.h"
#include "engine/platform/Platform.h"

#include <cstdlib>
#include <utility>

// Where an installed program's data lies, from the folder of the program.
#ifndef ZENTRIX_DATA_FROM_BIN
#define ZENTRIX_DATA_FROM_BIN "../share/zentrix/data"
#endif

namespace fs = std::filesystem;
using engine::Json;

namespace {

// Dotted paths whose values _Merge leaves out of its messages and Dump masks. MayHoldSecret,
// IsSecret and Dump all loop over this list, so a path added here is covered by all three.
constexpr const char* SECRET_KEYS[] = {"sdk.key"};
constexpr size_t SDK_KEY_LENGTH = 86;

// Not owned. Null until SetCurrent is called, and Current then answers with an empty Settings.
const Settings* g_current = nullptr;

// Words for the type that Compatible demands, so the two switches must be changed together. A null
// default ends in "any value", matching the null case there.
const char* ExpectedFor(const Json& schema) {
    switch (schema.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::boolean:
        return "true or false";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "any value";
    }
}

// Decides by the type of the default, not its value. A null default leaves the key's type open.
bool Compatible(const Json& schema, const Json& value) {
    switch (schema.type()) {
    case Json::value_t::null:
        return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        // Signed and unsigned both count as integers here, but 5.0 does not: a key whose default
        // is 5 refuses it.
        return value.is_number_integer();
    case Json::value_t::number_float:
        // The looser direction: a key whose default is 0.5 also takes the integer 1.
        return value.is_number();
    case Json::value_t::boolean:
        return value.is_boolean();
    case Json::value_t::string:
        return value.is_string();
    case Json::value_t::array:
        return value.is_array();
    case Json::value_t::object:
        return value.is_object();
    default:
        return false;
    }
}

// Whether a value at `path` is, or contains, or sits inside a secret.
bool MayHoldSecret(std::string_view path) {
    // With the secret "sdk.key", the paths "sdk.key", "sdk" and "sdk.key.x" match, while
    // "sdk.keys" and "sd" do not.
    for (std::string_view secret : SECRET_KEYS) {
        if (secret == path) return true;
        // The path is a parent of the secret. The size test comes first so that the index is in
        // range, and the dot test stops "sd" from matching "sdk.key".
        if (secret.size() > path.size() && secret.substr(0, path.size()) == path &&
            secret[path.size()] == '.')
            return true;
        // The same test the other way round, for a path below the secret.
        if (path.size() > secret.size() && path.substr(0, secret.size()) == secret &&
            path[secret.size()] == '.')
            return true;
    }
    return false;
}

// A value as it appears in a message, cut short.
std::string Shown(const Json& value) {
    std::string text = engine::DumpJson(value);
    // The result is at most 60 bytes: longer text keeps its first 57 and gains three dots.
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// An empty path stands for the top level, so its members get no leading dot.
std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// Accepts names parted by single dots and refuses an empty name anywhere: "", ".a", "a..b" and
// "a.". For "a." the second round starts at 2, finds no dot, and the end of the text equals the
// start.
bool ValidPath(std::string_view path) {
    if (path.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        if ((dot == std::string_view::npos ? path.size() : dot) == start) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool IsKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Gives the parsed object or an error that begins with the file name. A file that is missing or
// broken, or that holds an array or a plain value, ends in nullopt.
std::optional<Json> ReadLayerFile(const fs::path& file, std::string& error) {
    std::string parseError;
    auto json = engine::ParseJsonFile(file, &parseError);
    if (!json) {
        // A parse message starting with "cannot be read" is about the file itself, so it is passed
        // on without the "not valid JSON" prefix. This relies on the wording that ParseJsonFile
        // uses.
        error = file.string() + ": " +
                (parseError.rfind("cannot be read", 0) == 0 ? parseError : "not valid JSON: " + parseError);
        return std::nullopt;
    }
    if (!json->is_object()) {
        error =
            file.string() + ": expected a JSON object at the top level, found " + engine::JsonTypeName(*json);
        return std::nullopt;
    }
    return json;
}

} // namespace

// The shortest text that reads back as `value` ("0.001", "8192", "1e+300").
std::string NumberText(double value) {
    return engine::NumberText(value);
}

fs::path Settings::FindDataFolder() {
    // A folder named by the environment is taken without looking for settings.json in it, so a
    // wrong one shows up as an error when the defaults are loaded instead of falling through to
    // another folder.
    if (std::string env = engine::os::EnvironmentValue("ZENTRIX_DATA_DIR"); !env.empty())
        return fs::path(env);
    std::error_code ec;
    if (const fs::path program = engine::os::ExecutablePath(); !program.empty()) {
        const fs::path bin = program.parent_path();
        // A folder counts only if it holds settings.json. The error_code overload makes a failed
        // lookup count as "not there" instead of throwing. Normalising turns
        // /opt/z/bin/../share/zentrix/data into /opt/z/share/zentrix/data. An absolute
        // ZENTRIX_DATA_FROM_BIN would replace the bin part altogether.
        for (const fs::path& data : {bin / "data", bin / ZENTRIX_DATA_FROM_BIN})
            if (fs::is_regular_file(data / "settings.json", ec)) return data.lexically_normal();
    }
    // Relative to the working directory and not checked here.
    return fs::path("data");
}

std::optional<Settings> Settings::Load(const std::vector<std::string>& files,
                                       const std::vector<std::string>& overrides, std::string& error,
                                       const fs::path& dataFolder) {
    Settings settings;
    // The order sets the precedence: the defaults supply the schema, each file overrides the ones
    // before it, and the overrides win over the files. Validation waits until the end so that it
    // judges the final values, not one that a later layer replaces.
    if (!settings.LoadDefaults(dataFolder / FILE_NAME, error)) return std::nullopt;
    for (const auto& file : files)
        if (!settings.MergeFile(file, error)) return std::nullopt;
    for (const auto& assignment : overrides)
        if (!settings.ApplyOverride(assignment, error)) return std::nullopt;
    if (!settings.Validate(error)) return std::nullopt;
    return settings;
}

bool Settings::LoadDefaults(const fs::path& file, std::string& error) {
    auto json = ReadLayerFile(file, error);
    if (!json) return false;
    // _TakeRanges adds to the map as it goes, so old ranges are dropped first and a half-filled
    // map is dropped on failure. The tree itself is replaced only after the ranges pass.
    _ranges.clear();
    if (!_TakeRanges(*json, "", file.string(), error)) {
        _ranges.clear();
        return false;
    }
    // Copied before the move below empties the source. _defaults stays as the schema while _root
    // takes the later layers.
    _defaults = *json;
    _root = std::move(*json);
    _defaultsFile = file;
    _sources.clear();
    _RecordSources(_root, "", file.string());
    return true;
}

// Moves each object's "$ranges" into _ranges and checks that every number of the
// defaults (outside open maps and arrays) has a range that holds its default.
bool Settings::_TakeRanges(Json& object, const std::string& path, const std::string& source,
                           std::string& error) {
    // The ranges are moved out and erased from the object, so "$ranges" is seen neither as a
    // setting nor as part of the schema. A later layer that gives "$ranges" to an object with
    // known members is therefore refused as an unknown key.
    if (auto it = object.find(RANGES_KEY); it != object.end()) {
        Json ranges = std::move(*it);
        object.erase(it);
        if (!ranges.is_object()) {
            error = source + ": '" + Join(path, RANGES_KEY) + "' must be an object of [min, max] pairs";
            return false;
        }
        for (const auto& [key, range] : ranges.items()) {
            std::string keyPath = Join(path, key);
            // A range may only name a number in the same object. Nested numbers need a "$ranges"
            // in their own object.
            auto member = object.find(key);
            if (member == object.end() || !member->is_number()) {
                error = source + ": '" + Join(path, RANGES_KEY) + "' names '" + key +
                        "', which is not a number beside it";
                return false;
            }
            // Equal bounds are allowed and pin the value: [3, 3] passes, [5, 1] does not.
            if (!range.is_array() || range.size() != 2 || !range[0].is_number() || !range[1].is_number() ||
                !(range[0].get<double>() <= range[1].get<double>())) {
                error = source + ": the range of '" + keyPath + "' must be [min, max] with min <= max";
                return false;
            }
            // Stored under the full path: "fixedStep" inside "physics" becomes
            // "physics.fixedStep". The integer flag follows the type of the default, not of the
            // bounds.
            _ranges[keyPath] =
                SettingRange{range[0].get<double>(), range[1].get<double>(), member->is_number_integer()};
            if (!_InRange(keyPath, *member, source + " (default)", error)) return false;
        }
    }
    for (auto& [key, value] : object.items()) {
        std::string keyPath = Join(path, key);
        // Runs after this object's ranges are stored, so a number still without an entry was left
        // out of them. Numbers inside arrays are not visited.
        if (value.is_number() && !_ranges.count(keyPath)) {
            error = source + ": key '" + keyPath + "' has no range (add it to the \"" + RANGES_KEY +
                    "\" object beside it)";
            return false;
        }
        if (value.is_object() && !value.empty() && !_TakeRanges(value, keyPath, source, error)) return false;
    }
    return true;
}

bool Settings::_InRange(const std::string& path, const Json& value, const std::string& source,
                        std::string& error) const {
    auto it = _ranges.find(path);
    // Paths without a range and values that are not numbers pass. The type check is Compatible's
    // task, and _Merge runs it first.
    if (it == _ranges.end() || !value.is_number()) return true;
    const SettingRange& range = it->second;
    double v = value.get<double>();
    if (v >= range.min && v <= range.max) return true;
    error = source + ": key '" + path + "': expected " + (range.integer ? "an integer" : "a number") +
            " from " + NumberText(range.min) + " to " + NumberText(range.max) + ", found " + NumberText(v);
    return false;
}

std::optional<SettingRange> Settings::RangeOf(std::string_view path) const {
    auto it = _ranges.find(path);
    if (it == _ranges.end()) return std::nullopt;
    return it->second;
}

bool Settings::MergeFile(const fs::path& file, std::string& error) {
    auto json = ReadLayerFile(file, error);
    if (!json) return false;
    return MergeJson(*json, file.string(), error);
}

// Every layer after the defaults comes through here, whether from a file or an override. Without
// loaded defaults there is no schema, and any key and type is accepted.
bool Settings::MergeJson(const Json& layer, const std::string& source, std::string& error) {
    if (!layer.is_object()) {
        error = source + ": expected a JSON object at the top level, found " + engine::JsonTypeName(layer);
        return false;
    }
    // Merge into a copy so a failed layer leaves the settings as they were.
    Json merged = _root;
    // _Merge writes to _sources directly and not to a copy, so the old map is kept here to be put
    // back if a later key of the layer fails.
    std::map<std::string, std::string, std::less<>> sources = _sources;
    if (!_Merge(merged, layer, _defaults.is_null() ? nullptr : &_defaults, "", source, error)) {
        _sources = std::move(sources);
        return false;
    }
    _root = std::move(merged);
    return true;
}

// Walks the layer and the schema side by side and stops at the first bad key. `schema` is null
// where member names are free: inside open maps, below a null default, or when no defaults are
// loaded.
bool Settings::_Merge(Json& target, const Json& layer, const Json* schema, const std::string& path,
                      const std::string& source, std::string& error) {
    for (const auto& [key, value] : layer.items()) {
        std::string keyPath = Join(path, key);
        const Json* keySchema = nullptr;
        if (schema) {
            auto it = schema->find(key);
            if (it == schema->end()) {
                error = source + ": unknown key '" + keyPath + "' (not in " + _defaultsFile.string() + ")";
                return false;
            }
            keySchema = &*it;
            if (!Compatible(*keySchema, value)) {
                error = source + ": key '" + keyPath + "': expected " + ExpectedFor(*keySchema) + ", found " +
                        engine::JsonTypeName(value);
                // The value is quoted only when it cannot reveal a secret. For "sdk" given as a
                // plain string, the message names just the type found.
                if (!MayHoldSecret(keyPath)) error += " " + Shown(value);
                return false;
            }
            if (!_InRange(keyPath, value, source, error)) return false;
        }
        auto existing = target.find(key);
        // Two objects are merged member by member: {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3},
        // and an empty object changes nothing. Anything else, arrays included, is replaced whole.
        // Only replaced values get a new source, so a merged object keeps its earlier one.
        if (value.is_object() && existing != target.end() && existing->is_object()) {
            // An empty object in the defaults is an open map: any member names.
            const Json* childSchema =
                keySchema && keySchema->is_object() && !keySchema->empty() ? keySchema : nullptr;
            if (!_Merge(*existing, value, childSchema, keyPath, source, error)) return false;
        } else {
            target[key] = value;
            _RecordSources(value, keyPath, source);
        }
    }
    return true;
}

// Marks the value and, for an object, all members below it. The top level has an empty path and
// gets no entry.
void Settings::_RecordSources(const Json& value, const std::string& path, const std::string& source) {
    if (!path.empty()) _sources[path] = source;
    if (value.is_object())
        for (const auto& [key, child] : value.items())
            _RecordSources(child, Join(path, key), source);
}

bool Settings::ApplyOverride(std::string_view assignment, std::string& error) {
    auto eq = assignment.find('=');
    // Split at the first '=', so the value may itself contain '='. Without one, the path is the
    // whole text, which the message then shows.
    std::string_view path = assignment.substr(0, eq);
    if (eq == std::string_view::npos || !ValidPath(path)) {
        error = "--set " + std::string(path) + ": expected key.path=value";
        return false;
    }
    std::string raw(assignment.substr(eq + 1));
    // Names only the path, never the value, so a secret given this way does not reach messages
    // through the source.
    std::string source = "--set " + std::string(path);

    const Json* schema = _defaults.is_null() ? nullptr : engine::FindJsonPath(_defaults, path);
    Json value;
    auto parsed = engine::ParseJson(raw);
    // For a key that holds a string, 12 stays the text "12", while a quoted "12" loses its quotes.
    // For other keys 12 becomes a number, and text that does not parse, such as abc, stays a
    // string for _Merge to accept or refuse.
    if (schema && schema->is_string())
        value = parsed && parsed->is_string() ? *parsed : Json(raw);
    else
        value = parsed ? *parsed : Json(raw);

    // Wraps the value in one object per name: physics.fixedStep=0.01 becomes
    // {"physics":{"fixedStep":0.01}}. The usual merge then changes that one key and leaves its
    // neighbours alone.
    Json layer = Json::object();
    Json* node = &layer;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        std::string key(
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) {
            (*node)[key] = std::move(value);
            break;
        }
        node = &(*node)[key];
        *node = Json::object();
        start = dot + 1;
    }
    return MergeJson(layer, source, error);
}

bool Settings::Validate(std::string& error) const {
    // Addresses the program requests or opens: https, or plain http to this machine only.
    std::vector<std::string> addresses;
    if (const Json* urls = engine::FindJsonPath(_root, "urls"); urls && urls->is_object())
        for (const auto& [key, value] : urls->items())
            if (value.is_string()) addresses.push_back("urls." + key);
    // The source counts as an address only if it contains "://". Other text is not checked here.
    if (const Json* source = engine::FindJsonPath(_root, "standins.remoteConfig.source");
        source && source->is_string() &&
        source->get_ref<const std::string&>().find("://") != std::string::npos)
        addresses.push_back("standins.remoteConfig.source");
    for (const auto& path : addresses) {
        const auto& url = engine::FindJsonPath(_root, path)->get_ref<const std::string&>();
        if (std::string why = engine::Url::CheckRequestAddress(url); !why.empty()) {
            error = SourceOf(path) + ": key '" + path + "': " + why;
            return false;
        }
    }
    // A missing key passes. One that is there must have the exact length and alphabet, so empty
    // text fails. The message gives the expected form without the value found.
    if (const Json* key = engine::FindJsonPath(_root, "sdk.key")) {
        bool ok = key->is_string();
        if (ok) {
            const auto& text = key->get_ref<const std::string&>();
            ok = text.size() == SDK_KEY_LENGTH;
            for (char c : text)
                ok = ok && IsKeyCharacter(c);
        }
        if (!ok) {
            error = SourceOf("sdk.key") + ": key 'sdk.key': expected " + std::to_string(SDK_KEY_LENGTH) +
                    " letters, digits, '_' or '-'";
            return false;
        }
    }
    return true;
}

// A null value counts as missing, as it does in _Find.
bool Settings::Has(std::string_view path) const {
    const Json* value = engine::FindJsonPath(_root, path);
    return value && !value->is_null();
}

// Logs the message and keeps it for Errors(). It names the type found, not the value. _errors is
// mutable so that const reads can add to it.
void Settings::_TypeError(std::string_view path, const char* expected, const Json& found) const {
    std::string source = SourceOf(path);
    std::string message = (source.empty() ? std::string("settings") : source) + ": key '" +
                          std::string(path) + "': expected " + expected + ", found " +
                          engine::JsonTypeName(found);
    engine::LogError(message);
    _errors.push_back(std::move(message));
}

// The pointer leads into _root, so it must not be kept across a call that loads or merges a layer.
const Json* Settings::_Find(std::string_view path, const char*) const {
    const Json* value = engine::FindJsonPath(_root, path);
    if (!value || value->is_null()) return nullptr;
    return value;
}

std::int32_t Settings::GetInt(std::string_view path, std::int32_t defaultValue) const {
    const Json* value = _Find(path, "an integer");
    if (!value) return defaultValue;
    auto v = engine::JsonToInt64(*value);
    // The value is read as 64 bits and then checked, so 3000000000 gives the default and an error
    // instead of a wrapped number.
    if (!v || !std::in_range<std::int32_t>(*v)) {
        _TypeError(path, "a 32-bit integer", *value);
        return defaultValue;
    }
    return static_cast<std::int32_t>(*v);
}

double Settings::GetDouble(std::string_view path, double defaultValue) const {
    const Json* value = _Find(path, "a number");
    if (!value) return defaultValue;
    auto v = engine::JsonToDouble(*value);
    if (!v) {
        _TypeError(path, "a number", *value);
        return defaultValue;
    }
    return *v;
}

float Settings::GetFloat(std::string_view path, float defaultValue) const {
    // The default survives the trip through double unchanged. A stored value is rounded to the
    // nearest float.
    return static_cast<float>(GetDouble(path, static_cast<double>(defaultValue)));
}

bool Settings::GetBool(std::string_view path, bool defaultValue) const {
    const Json* value = _Find(path, "true or false");
    if (!value) return defaultValue;
    auto v = engine::JsonToBool(*value);
    if (!v) {
        _TypeError(path, "true or false", *value);
        return defaultValue;
    }
    return *v;
}

std::string Settings::GetString(std::string_view path, const std::string& defaultValue) const {
    const Json* value = _Find(path, "a string");
    if (!value) return defaultValue;
    auto v = engine::JsonToString(*value);
    if (!v) {
        _TypeError(path, "a string", *value);
        return defaultValue;
    }
    return *v;
}

std::vector<std::string> Settings::GetStringList(std::string_view path,
                                                 const std::vector<std::string>& defaultValue) const {
    const Json* value = _Find(path, "an array of strings");
    if (!value) return defaultValue;
    std::vector<std::string> out;
    // All or nothing: one item that is not a string rejects the whole list and gives the default.
    // An empty array is a valid answer and returns an empty list.
    bool ok = value->is_array();
    if (ok)
        for (const auto& item : *value) {
            if (!item.is_string()) {
                ok = false;
                break;
            }
            out.push_back(item.get<std::string>());
        }
    if (!ok) {
        _TypeError(path, "an array of strings", *value);
        return defaultValue;
    }
    return out;
}

Json Settings::GetJson(std::string_view path, const Json& defaultValue) const {
    const Json* value = _Find(path, "any value");
    return value ? *value : defaultValue;
}

// Tries the path and then its parents: "a.b.c", "a.b", "a". A key that no layer set is thus
// credited to the nearest object around it that has a source.
std::string Settings::SourceOf(std::string_view path) const {
    std::string_view p = path;
    while (!p.empty()) {
        auto it = _sources.find(p);
        if (it != _sources.end()) return it->second;
        auto dot = p.rfind('.');
        if (dot == std::string_view::npos) break;
        p = p.substr(0, dot);
    }
    return {};
}

// Exact match only: "sdk" is not a secret here, though MayHoldSecret counts it as holding one.
bool Settings::IsSecret(std::string_view path) {
    for (const char* secret : SECRET_KEYS)
        if (path == secret) return true;
    return false;
}

std::string Settings::Dump(int indent) const {
    // Masking happens in a copy, so the settings keep the real value.
    Json copy = _root;
    for (const char* secret : SECRET_KEYS) {
        std::string_view path = secret;
        auto dot = path.rfind('.');
        Json* parent = &copy;
        if (dot != std::string_view::npos) {
            // "sdk.key" splits into the parent "sdk" and the leaf "key". The const_cast is sound
            // because the pointer leads into `copy`, which is not const.
            const Json* found = engine::FindJsonPath(copy, path.substr(0, dot));
            parent = found && found->is_object() ? const_cast<Json*>(found) : nullptr;
        }
        std::string leaf(dot == std::string_view::npos ? path : path.substr(dot + 1));
        // Only a leaf that exists is masked, so the output does not show a key that was never set.
        if (parent && parent->contains(leaf)) (*parent)[leaf] = "<hidden>";
    }
    return engine::DumpJson(copy, indent);
}

const Settings& Settings::Current() {
    // With no layers loaded, typed reads on this object return the caller's defaults.
    static const Settings empty;
    return g_current ? *g_current : empty;
}

// Passing null goes back to the empty settings.
void Settings::SetCurrent(const Settings* settings) {
    g_current = settings;
}

void ConfigureEngineServices(const Settings& settings, bool headless) {
    engine::PlatformConfig platform;
    platform.packageIdentifier = settings.GetString("app.packageIdentifier");
    platform.installedPackages = settings.GetStringList("platform.installedPackages");
    // A headless run turns this off whatever the setting says.
    platform.openUrlsInBrowser = !headless && settings.GetBool("platform.openUrlsInBrowser", true);
    engine::Platform::Configure(std::move(platform));

    engine::Network::Configure(settings.GetBool("standins.network.reachable", true),
                               settings.GetStringList("standins.network.extraInterfaces"));

    // Adding 0.5 before the cast rounds to the nearest millisecond instead of cutting: 1.9996 s
    // gives 2000, not 1999. This holds for values of zero and above.
    auto millis = [](double seconds) {
        return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0 + 0.5));
    };
    engine::HttpTimeouts timeouts;
    timeouts.connect = millis(settings.GetDouble("net.connectTimeoutSeconds", 5.0));
    timeouts.total = millis(settings.GetDouble("net.totalTimeoutSeconds", 15.0));
    engine::HttpClient::SetDefaultTimeouts(timeouts);
}
