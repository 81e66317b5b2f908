#pragma once
// Our remote-configuration SDK. Remote values come from a source: a JSON file (an
// object of key → value; strings are taken as they are, other values as their JSON
// text) or an http:// / https:// address serving such an object. A fetch runs on the
// backend thread and ends as configured: success (the source is read; a missing,
// unreadable or non-object source makes it a failure), failure, throttled, or
// pending (the call is cancelled and the last fetch stays pending).
#include "engine/net/HttpClient.h"
#include "engine/sdk/remoteconfig/RemoteConfig.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

namespace engine::sdk {

enum class FetchOutcome { success, failure, throttled, pending };
const char* FetchOutcomeName(FetchOutcome outcome);
std::optional<FetchOutcome> ParseFetchOutcome(std::string_view name);

struct RemoteConfigStandInConfig {
    // File path or http(s):// address. A relative path is resolved against baseFolder.
    std::string source = "data/remote_config.json";
    std::filesystem::path baseFolder;
    FetchOutcome outcome = FetchOutcome::success;
    double throttleSeconds = 3600; // how long a throttled fetch says to wait
    double fetchSeconds = 0;       // engine real time a fetch takes on the backend thread
    // An http(s) source is read without waiting for it: the fetch ends on the main thread
    // when the answer arrives. Always so in a build without threads (the browser's), where
    // the backend's jobs run on the main thread and a blocking read cannot wait.
    bool httpWithoutWaiting = false;
};

class RemoteConfigStandIn : public IRemoteConfig {
  public:
    static RemoteConfigStandIn& Instance();

    // Thread-safe; applies to fetches started afterwards.
    void Configure(const RemoteConfigStandInConfig& config);
    // Test support: default configuration, no defaults, nothing fetched or active.
    // Call while the backend thread is idle (BackendThread::WaitIdle or Shutdown).
    void Reset();

    void SetDefaults(const std::map<std::string, RemoteDefault>& defaults) override;
    void FetchAsync(double cacheExpirationSeconds, std::function<void(AsyncOutcome)> onComplete) override;
    bool ActivateAsync() override;
    ConfigInfo Info() const override;
    std::vector<std::string> Keys() const override;
    ConfigValue GetValue(const std::string& key) const override;

    // Fetches started since Reset.
    int fetchCount() const;
    // The source file a relative path names under the current configuration.
    std::string ResolvedSource() const;

  private:
    RemoteConfigStandIn(); // reports the `remoteConfig` state key
    using Values = std::map<std::string, std::string>;
    void RunFetch(double cacheExpirationSeconds, const std::function<void(AsyncOutcome)>& onComplete);
    // The source's values, or nullopt with the reason in `error`.
    static std::optional<Values> ReadSource(const std::string& resolved, std::string& error);
    static std::optional<Values> ValuesOfAnswer(const HttpResponse& response, std::string& error);
    static std::optional<Values> ParseValues(const std::string& text, std::string& error);
    // Ends a fetch of the source with what it read (nullopt: the reason in `error`).
    void Conclude(const std::string& resolved, std::optional<Values> values, const std::string& error,
                  const std::function<void(AsyncOutcome)>& onComplete);

    mutable std::mutex _mutex;
    RemoteConfigStandInConfig _config;
    Values _defaults;
    std::optional<Values> _fetched; // fetched and not yet activated
    Values _active;
    ConfigInfo _info;
    std::optional<double> _lastSuccess; // StandInClock::Now() of the last successful fetch
    int _fetches = 0;
};

} // namespace engine::sdk
