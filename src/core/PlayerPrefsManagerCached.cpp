/*
 * Reads and writes the same stored keys as PlayerPrefsManager by borrowing its private _Key. Ints
 * go straight to the store, while bools also pass through a map indexed by the caller's key,
 * filled by the first GetBool or by SetBool and emptied by ClearCache.
 */
#include "core/PlayerPrefsManagerCached.h"

#include "core/PlayerPrefsManager.h"
#include "engine/prefs/PrefsStore.h"

std::map<std::string, bool> PlayerPrefsManagerCached::_cacheBools;

namespace {
engine::PrefsStore& Store() {
    return engine::PrefsStore::Current();
}
} // namespace

void PlayerPrefsManagerCached::SetInt(const std::string& key, std::int32_t value) {
    Store().SetInt(PlayerPrefsManager::_Key(key), value);
}

std::int32_t PlayerPrefsManagerCached::GetInt(const std::string& key, std::int32_t defaultValue) {
    return Store().GetInt(PlayerPrefsManager::_Key(key), defaultValue);
}

void PlayerPrefsManagerCached::SetBool(const std::string& key, bool value) {
    Store().SetInt(PlayerPrefsManager::_Key(key), value ? 1 : 0);
    _cacheBools[key] = value;
}

bool PlayerPrefsManagerCached::GetBool(const std::string& key, bool defaultValue) {
    auto it = _cacheBools.find(key);
    // The default can end up cached too: GetBool("sound", true) on a missing key stores true in
    // the map, and a later GetBool("sound", false) still returns true.
    if (it == _cacheBools.end())
        it =
            _cacheBools.emplace(key, Store().GetInt(PlayerPrefsManager::_Key(key), defaultValue ? 1 : 0) == 1)
                .first;
    return it->second;
}

bool PlayerPrefsManagerCached::HasKey(const std::string& key) {
    return Store().HasKey(PlayerPrefsManager::_Key(key));
}

void PlayerPrefsManagerCached::DeleteKey(const std::string& key) {
    Store().DeleteKey(PlayerPrefsManager::_Key(key));
}

void PlayerPrefsManagerCached::Save() {
    Store().Save();
}

void PlayerPrefsManagerCached::ClearCache() {
    _cacheBools.clear();
}
