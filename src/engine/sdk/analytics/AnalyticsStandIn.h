#pragma once
// Our analytics SDK. The dependency check completes on the backend thread; the
// first `dependencyFailures` checks after Configure/Reset answer `failureStatus`,
// every later one `finalStatus` (so a final status other than available keeps the
// SDK unavailable for the whole run). Logged events are kept in memory and written
// to the log as "Analytics SDK: event <name> ...", and, once an event file is set,
// appended to it as one JSON object per line: {"name": ..., "parameters": [{"name":
// ..., "value": text or integer}, ...]}, so a person or a test can read what was sent.
#include "engine/sdk/analytics/Analytics.h"

#include <filesystem>
#include <mutex>

namespace engine::sdk {

struct AnalyticsStandInConfig {
    int dependencyFailures = 0;
    DependencyStatus failureStatus = DependencyStatus::unavailableOther;
    DependencyStatus finalStatus = DependencyStatus::available;
    double checkSeconds = 0; // engine real time a check takes on the backend thread
};

struct LoggedAnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
};

class AnalyticsStandIn : public IAnalytics {
  public:
    static AnalyticsStandIn& Instance();

    // Thread-safe. Restarts the failure count.
    void Configure(const AnalyticsStandInConfig& config);
    // The file events are appended to (empty: none). Thread-safe.
    void SetEventFile(const std::filesystem::path& file);
    // Test support: default configuration, no checks counted, no events kept, no file.
    void Reset();

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

    // Checks started since Configure/Reset.
    int checkCount() const;
    // Events logged since Reset, oldest first (a copy).
    std::vector<LoggedAnalyticsEvent> Events() const;

  private:
    mutable std::mutex _mutex;
    AnalyticsStandInConfig _config;
    int _checks = 0;
    std::vector<LoggedAnalyticsEvent> _events;
    std::filesystem::path _eventFile;
    bool _eventFileFailed = false;
};

} // namespace engine::sdk
