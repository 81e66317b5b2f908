#pragma once
// The game's preference wrapper: every key is stored as "zentrix_" + the caller's
// key in engine::PrefsStore::Current(). It never flushes; its writes reach the
// disk with the next Save() of anyone, or the engine's own flush. Static; main
// thread only.
#include <cstdint>
#include <string>

namespace Zentrix::Scripts {

class PlayerPrefsManager {
  public:
    static constexpr const char* prefix = "zentrix";

    static void SetInt(const std::string& key, std::int32_t value);
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);

  private:
    static std::string _Key(const std::string& key);
};

} // namespace Zentrix::Scripts
