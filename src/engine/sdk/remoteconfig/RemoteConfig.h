#pragma once
// The remote-configuration SDK as the game sees it: defaults, a fetch that completes
// on the analytics backend's thread, activation, and typed reads of the active
// values. RemoteConfig() is the SDK in use (our stand-in, RemoteConfigStandIn).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine::sdk {

// A default handed to the SDK: a text, or a boolean.
using RemoteDefault = std::variant<std::string, bool>;

enum class LastFetchStatus { success, failure, pending };
enum class FetchFailureReason { none, throttled, error };
// How an asynchronous SDK call ended.
enum class AsyncOutcome { completed, faulted, canceled };
enum class ValueSource { staticValue, defaultValue, remoteValue };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::none;
    std::chrono::system_clock::time_point throttledEndTime{}; // UTC; set by a throttled fetch
    std::chrono::system_clock::time_point fetchTime{};        // UTC; of the last successful fetch
};

// One value as the SDK holds it: always a text, converted on request.
class ConfigValue {
  public:
    ConfigValue() = default;
    ConfigValue(std::string text, ValueSource source) : _text(std::move(text)), _source(source) {}
    const std::string& StringValue() const { return _text; }
    // Whole decimal number (sign and surrounding white space allowed); 0 otherwise.
    std::int64_t LongValue() const;
    // Invariant-format number (sign, decimal point, exponent, white space); 0 otherwise.
    double DoubleValue() const;
    // "1", "true", "t", "yes", "y", "on" read true (any case); anything else false.
    bool BooleanValue() const;
    ValueSource source() const { return _source; }

  private:
    std::string _text;
    ValueSource _source = ValueSource::staticValue;
};

class IRemoteConfig {
  public:
    virtual ~IRemoteConfig() = default;
    // Replaces the whole defaults map. Any thread.
    virtual void SetDefaults(const std::map<std::string, RemoteDefault>& defaults) = 0;
    // Fetches the remote values unless the last successful fetch is younger than
    // `cacheExpirationSeconds` (0: always fetch). `onComplete` runs on the backend's
    // thread. Any thread.
    virtual void FetchAsync(double cacheExpirationSeconds, std::function<void(AsyncOutcome)> onComplete) = 0;
    // Makes the fetched values active. The swap is done when the call returns; true
    // when there were fetched values not yet active. Any thread.
    virtual bool ActivateAsync() = 0;
    virtual ConfigInfo Info() const = 0;
    // Keys with a default or an active remote value.
    virtual std::vector<std::string> Keys() const = 0;
    // The active remote value, else the default, else an empty static value.
    virtual ConfigValue GetValue(const std::string& key) const = 0;
};

// "2024-05-01 12:34:56 UTC".
std::string FormatConfigTime(std::chrono::system_clock::time_point time);
// The same for a time kept to the second, which reaches any year from 1 to 9999.
std::string FormatConfigTime(std::chrono::sys_seconds time);

// The SDK in use. Any thread.
IRemoteConfig& RemoteConfig();

} // namespace engine::sdk
