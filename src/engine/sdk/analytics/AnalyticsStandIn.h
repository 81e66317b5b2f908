#pragma once
// Our analytics SDK. The dependency check completes on the backend thread; the
// first `dependencyFailures` checks after Configure/Reset answer `failureStatus`,
// every later one `finalStatus` (so a final status other than available keeps the
// SDK unavailable for the whole run). Logged events are kept in memory and written
// to the log as "Analytics SDK: event <name> ...".
#include "engine/sdk/analytics/Analytics.h"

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
    // Test support: default configuration, no checks counted, no events kept.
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
};

} // namespace engine::sdk
