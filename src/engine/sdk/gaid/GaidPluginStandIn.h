#pragma once
// Our advertising-identifier plugin. On a desktop the device's identifier is a random
// version-4 UUID made on the first run and kept in a file of the player's data
// directory (DeviceIdentifier), so it is stable per installation and differs between
// installations; a configured value overrides it. Each GetGaid is answered on the
// plugin's own thread `answerSeconds` later (on the engine's stand-in clock) and
// handed to the main thread as an engine message: "SubmitError" for the first
// `errors` requests, then "SubmitGaid".
#include "engine/sdk/gaid/GaidPlugin.h"

#include <filesystem>
#include <mutex>
#include <string>

namespace engine::sdk {

struct GaidPluginStandInConfig {
    // What "SubmitGaid" carries (empty: every answer is an error). The program sets
    // the device's own (DeviceIdentifier) or the configured one.
    std::string identifier = "00000000-0000-4000-8000-000000000000";
    int errors = 0;             // requests answered with "SubmitError" before the first success
    double answerSeconds = 0.1; // engine real time between GetGaid and the answer
};

class GaidPluginStandIn : public IGaidPlugin {
  public:
    static constexpr const char* ERROR_TEXT = "advertising identifier not available";
    static constexpr const char* FILE_NAME = "advertising-id";

    static GaidPluginStandIn& Instance();

    // Thread-safe; applies to requests made afterwards. Resets the error count.
    void Configure(const GaidPluginStandInConfig& config);
    GaidPluginStandInConfig config() const;

    void GetGaid(const std::string& receiverObjectName) override;

    // Requests since Configure (test support).
    int requestCount() const;
    // Stops the plugin's thread; answers not yet sent are dropped.
    void Shutdown();

    // The identifier kept in `dataDir`/FILE_NAME, made (a random version-4 UUID) and
    // written when the file is missing or does not hold one. Empty, with `error` set,
    // when it cannot be written.
    static std::string DeviceIdentifier(const std::filesystem::path& dataDir, std::string& error);
    // A random version-4 UUID in lower-case hex, 8-4-4-4-12.
    static std::string RandomUuid();
    static bool IsUuid(const std::string& text);

  private:
    GaidPluginStandIn() = default;
    mutable std::mutex _mutex;
    GaidPluginStandInConfig _config;
    int _requests = 0;
};

} // namespace engine::sdk
