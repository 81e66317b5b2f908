#pragma once
// The general preference wrapper: every key is stored as "__" + the caller's key
// in engine::PrefsStore::Current(), with bool, double and date-time kept in the
// stored forms the store lacks. Static; main thread only.
#include "core/DateTime.h"

#include <cstdint>
#include <string>

class PlayerPrefsManager {
  public:
    static void SetInt(const std::string& key, std::int32_t value);
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    // Stored as the shortest text that reads back to the same double.
    static void SetDouble(const std::string& key, double value);
    // The default when the key is missing or its text is not a number.
    static double GetDouble(const std::string& key, double defaultValue = 0.0);
    // Stored as the integer 1 or 0; reads true only when the stored integer is exactly 1.
    static void SetBool(const std::string& key, bool value);
    static bool GetBool(const std::string& key, bool defaultValue = false);
    // Stored as the decimal tick text under key + "_dt".
    static void SetDateTime(const std::string& key, DateTime value);
    // `defaultValue` when key + "_dt" is missing, or (logged) when its text is not a tick count.
    static DateTime GetDateTime(const std::string& key, DateTime defaultValue);
    // The same with the current UTC time as the default.
    static DateTime GetDateTime(const std::string& key);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Writes the store to disk.
    static void Save();

  private:
    friend class PlayerPrefsManagerCached;
    static std::string _Key(const std::string& keyExternal);
    static const std::string _prefix;
};
