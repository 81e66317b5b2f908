/*
 * Turns typed reads and writes into calls on the current preference store, sending the caller's
 * key through one key builder first so that the entries share a prefix. Integers, floats and
 * strings pass straight through, while bools travel as integers and doubles and date-times as
 * text. A read that finds unreadable number or date-time text falls back to the caller's default.
 * Changes go to the store at once; saving is a separate call.
 */
#include "core/PlayerPrefsManager.h"

#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/prefs/PrefsStore.h"

#include <charconv>
#include <system_error>

namespace {
// Asked for on each call and not kept, so a replaced current store takes effect at the next
// access.
engine::PrefsStore& Store() {
    return engine::PrefsStore::Current();
}

std::string DoubleText(double value) {
    char buf[64];
    auto [end, ec] = engine::NumberToChars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

std::optional<double> ParseDouble(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::NumberFromChars(text.data(), end, value);
    // The whole text has to be one number: "1.5x" stops before the end and is refused, as is a
    // value out of range.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}
} // namespace

const std::string PlayerPrefsManager::_prefix = "_";

// A caller's "score" becomes "__score".
std::string PlayerPrefsManager::_Key(const std::string& keyExternal) {
    return _prefix + "_" + keyExternal;
}

void PlayerPrefsManager::SetInt(const std::string& key, std::int32_t value) {
    Store().SetInt(_Key(key), value);
}

std::int32_t PlayerPrefsManager::GetInt(const std::string& key, std::int32_t defaultValue) {
    return Store().GetInt(_Key(key), defaultValue);
}

void PlayerPrefsManager::SetString(const std::string& key, const std::string& value) {
    Store().SetString(_Key(key), value);
}

std::string PlayerPrefsManager::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().GetString(_Key(key), defaultValue);
}

void PlayerPrefsManager::SetFloat(const std::string& key, float value) {
    Store().SetFloat(_Key(key), value);
}

float PlayerPrefsManager::GetFloat(const std::string& key, float defaultValue) {
    return Store().GetFloat(_Key(key), defaultValue);
}

void PlayerPrefsManager::SetDouble(const std::string& key, double value) {
    Store().SetString(_Key(key), DoubleText(value));
}

double PlayerPrefsManager::GetDouble(const std::string& key, double defaultValue) {
    // A missing key yields the default's own text, which parses back to the same double;
    // unreadable text ends in the fallback below.
    auto parsed = ParseDouble(Store().GetString(_Key(key), DoubleText(defaultValue)));
    return parsed ? *parsed : defaultValue;
}

void PlayerPrefsManager::SetBool(const std::string& key, bool value) {
    Store().SetInt(_Key(key), value ? 1 : 0);
}

bool PlayerPrefsManager::GetBool(const std::string& key, bool defaultValue) {
    return Store().GetInt(_Key(key), defaultValue ? 1 : 0) == 1;
}

void PlayerPrefsManager::SetDateTime(const std::string& key, DateTime value) {
    Store().SetString(_Key(key + "_dt"), value.ToTickText());
}

DateTime PlayerPrefsManager::GetDateTime(const std::string& key, DateTime defaultValue) {
    std::string stored = _Key(key + "_dt");
    // Checked first so that a missing key stays silent and only unreadable text is logged.
    if (!Store().HasKey(stored)) return defaultValue;
    std::string text = Store().GetString(stored, "");
    auto parsed = DateTime::FromTickText(text);
    if (!parsed) {
        engine::LogError("PlayerPrefsManager: the date-time under \"" + stored +
                         "\" is not a tick count (\"" + text + "\"); using the default");
        return defaultValue;
    }
    return *parsed;
}

DateTime PlayerPrefsManager::GetDateTime(const std::string& key) {
    // The clock is read on every call and the result isn't stored, so a missing key gives the time
    // of that call.
    return GetDateTime(key, DateTime::UtcNow());
}

bool PlayerPrefsManager::HasKey(const std::string& key) {
    return Store().HasKey(_Key(key));
}

void PlayerPrefsManager::DeleteKey(const std::string& key) {
    Store().DeleteKey(_Key(key));
}

void PlayerPrefsManager::Save() {
    Store().Save();
}
