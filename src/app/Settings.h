#pragma once
// The build settings and the stand-ins' behaviour: data/settings.json, with any
// number of --settings files layered over it (objects merge member by member,
// everything else replaces) and then --set key.path=value overrides. The
// defaults file also fixes each key's type: a later layer that gives a key of
// another type, or a key the defaults do not have, is an error naming the
// layer, the key and what was expected. Keys are read by dotted path.
//
// Every number in the defaults file has its range beside it: an object holds a
// "$ranges" member mapping its numeric members to [min, max] (inclusive), e.g.
//   "physics": {"fixedStep": 0.016666667, "$ranges": {"fixedStep": [0.001, 0.1]}}
// A defaults file with a number that has no range, or whose default lies outside
// it, does not load; a later layer giving a number outside the range is an error.
// Members of open maps (an empty object in the defaults) and of arrays have none.
#include "engine/json/Json.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The inclusive range of one numeric setting, as the defaults file gives it.
struct SettingRange {
    double min = 0;
    double max = 0;
    bool integer = false; // the default is an integer: only integers are accepted
};

// The shortest text that reads back as `value` ("0.001", "8192", "1e+300"), for messages.
std::string NumberText(double value);

class Settings {
  public:
    static constexpr const char* FILE_NAME = "settings.json";
    static constexpr const char* RANGES_KEY = "$ranges";

    // Empty settings without a defaults file: every layer is accepted as it is.
    Settings() = default;

    // The authored data folder: $ZENTRIX_DATA_DIR when set, else data/ next to the
    // program, else the installed data under the program's prefix
    // (<prefix>/share/zentrix/data), else ./data.
    static std::filesystem::path FindDataFolder();

    // Defaults from `dataFolder`/settings.json, then `files` in order, then
    // `overrides` ("key.path=value") in order. nullopt with the message in `error`
    // at the first bad file or value.
    static std::optional<Settings> Load(const std::vector<std::string>& files,
                                        const std::vector<std::string>& overrides, std::string& error,
                                        const std::filesystem::path& dataFolder = FindDataFolder());

    // The base layer; its value types are the schema of later layers.
    bool LoadDefaults(const std::filesystem::path& file, std::string& error);
    // One layer from a JSON file whose top level is an object.
    bool MergeFile(const std::filesystem::path& file, std::string& error);
    // One layer given as a JSON object; `source` names it in messages.
    bool MergeJson(const engine::Json& layer, const std::string& source, std::string& error);
    // "key.path=value": the value is read as JSON when it parses (and the key does
    // not hold a string), otherwise as a string.
    bool ApplyOverride(std::string_view assignment, std::string& error);
    // Checks across keys (the SDK key's form). Load calls it last.
    bool Validate(std::string& error) const;

    bool Has(std::string_view path) const;
    // The range of a numeric setting of the defaults file; nullopt for other keys.
    std::optional<SettingRange> RangeOf(std::string_view path) const;
    // Typed reads: `defaultValue` when the key is missing; when it holds another type
    // (possible only for keys outside the defaults) also an entry in Errors().
    std::int32_t GetInt(std::string_view path, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view path, float defaultValue = 0.0f) const;
    double GetDouble(std::string_view path, double defaultValue = 0.0) const;
    bool GetBool(std::string_view path, bool defaultValue = false) const;
    std::string GetString(std::string_view path, const std::string& defaultValue = "") const;
    std::vector<std::string> GetStringList(std::string_view path,
                                           const std::vector<std::string>& defaultValue = {}) const;
    // A copy of the value (any type), or `defaultValue` when missing.
    engine::Json GetJson(std::string_view path, const engine::Json& defaultValue = nullptr) const;

    // Messages of typed reads that met a wrong type, oldest first.
    const std::vector<std::string>& Errors() const { return _errors; }
    // The layer that last set the key ("<file>", "--set key"), or empty.
    std::string SourceOf(std::string_view path) const;
    const std::filesystem::path& DefaultsFile() const { return _defaultsFile; }

    // Every setting as JSON text with secret values (the SDK key) masked; safe to log.
    std::string Dump(int indent = 2) const;
    static bool IsSecret(std::string_view path);

    // The settings the running program was started with. Until SetCurrent is called
    // this is an empty Settings. The caller keeps the object alive while current.
    static const Settings& Current();
    static void SetCurrent(const Settings* settings);

  private:
    bool _TakeRanges(engine::Json& object, const std::string& path, const std::string& source,
                     std::string& error);
    bool _InRange(const std::string& path, const engine::Json& value, const std::string& source,
                  std::string& error) const;
    bool _Merge(engine::Json& target, const engine::Json& layer, const engine::Json* schema,
                const std::string& path, const std::string& source, std::string& error);
    void _RecordSources(const engine::Json& value, const std::string& path, const std::string& source);
    const engine::Json* _Find(std::string_view path, const char* expected) const;
    void _TypeError(std::string_view path, const char* expected, const engine::Json& found) const;

    engine::Json _root = engine::Json::object();
    engine::Json _defaults;
    std::filesystem::path _defaultsFile;
    std::map<std::string, std::string, std::less<>> _sources;
    std::map<std::string, SettingRange, std::less<>> _ranges;
    mutable std::vector<std::string> _errors;
};

// Hands the settings to the engine's service facilities: platform
// (app.packageIdentifier, platform.*; the browser only when not headless), network
// stand-in (standins.network.*) and HTTP timeouts (net.*). Main thread, at start-up.
void ConfigureEngineServices(const Settings& settings, bool headless);
