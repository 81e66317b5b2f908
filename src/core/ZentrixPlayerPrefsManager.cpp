/*
 * Passes ints, strings and floats to the current store under this wrapper's own key prefix,
 * leaving the default for a missing key to the store's getters.
 */
#include "core/ZentrixPlayerPrefsManager.h"

#include "engine/prefs/PrefsStore.h"

namespace Zentrix::Scripts {
namespace {
engine::PrefsStore& Store() {
    return engine::PrefsStore::Current();
}
} // namespace

std::string PlayerPrefsManager::_Key(const std::string& key) {
    // "level" becomes "zentrix_level", while the general wrapper would use "__level", so the same
    // caller key names two separate entries. Changing the prefix would orphan values already
    // saved.
    return std::string(prefix) + "_" + key;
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

} // namespace Zentrix::Scripts
