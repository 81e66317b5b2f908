#pragma once
// How the game and the screens read remotely configured tuning values. The shell's
// remote configuration implements it; a test installs its own with SetCurrent.
// Main thread only (the shell's implementation is also safe from other threads).
#include <functional>
#include <string>

class IRemoteValues {
  public:
    virtual ~IRemoteValues() = default;

    // The values the game reads: the ones set by SetCurrent, else the shell's remote
    // configuration (found or created). The caller does not own the result.
    static IRemoteValues* Current();
    // Replaces what Current returns; nullptr goes back to the shell's. The caller keeps
    // it alive while it is current.
    static void SetCurrent(IRemoteValues* values);

    // Registers a text default; ignored when the key already has one.
    virtual void AddDefault(const std::string& key, const std::string& value) = 0;
    // The fetched values are active.
    virtual bool isUpdated() const = 0;
    // Runs `action` now when isUpdated, else once the fetched values are in (on the
    // main thread, oldest first).
    virtual void ExecuteWhenInited(std::function<void()> action) = 0;
    // The value of `key`: the active remote value, else the registered default, else
    // `defValue` when the key is unknown.
    virtual bool GetBool(const std::string& key, bool defValue) = 0;
    virtual int GetInt(const std::string& key, int defValue) = 0;
    virtual float GetFloat(const std::string& key, float defValue) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defValue) = 0;
};

// The value of `key` from the current remote values; `defValue` when there are none.
inline bool RemoteBool(const std::string& key, bool defValue) {
    IRemoteValues* values = IRemoteValues::Current();
    return values ? values->GetBool(key, defValue) : defValue;
}
inline int RemoteInt(const std::string& key, int defValue) {
    IRemoteValues* values = IRemoteValues::Current();
    return values ? values->GetInt(key, defValue) : defValue;
}
