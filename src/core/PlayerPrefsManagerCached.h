#pragma once
// The general wrapper's key space ("__" + key) with bools cached in memory: the
// first read of a key fixes its value until the next SetBool, so later defaults
// are ignored. Static; main thread only.
#include <cstdint>
#include <map>
#include <string>

class PlayerPrefsManagerCached {
  public:
    static void SetInt(const std::string& key, std::int32_t value);
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    // Writes 1/0 to the store, then the cache entry.
    static void SetBool(const std::string& key, bool value);
    // The cached value; on a key not yet cached, reads the store (default as 1/0)
    // and caches whether the value equals 1.
    static bool GetBool(const std::string& key, bool defaultValue = false);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void Save();
    // Forgets every cached bool (after the current store was replaced).
    static void ClearCache();

  private:
    static std::map<std::string, bool> _cacheBools;
};
