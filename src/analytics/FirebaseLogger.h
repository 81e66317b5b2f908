#pragma once
// The analytics event channel: turns the game's statistics into analytics events
// ("level_complete" and custom ones) logged through the analytics SDK. It waits for
// FirebaseInitializer's readiness unless isDependencyResolve is off. Main thread only.
#include "analytics/GdprDependAnalyticsService.h"
#include "analytics/SdkEvent.h"
#include "engine/sdk/analytics/Analytics.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class FirebaseLogger
    : public GdprDependAnalyticsService<FirebaseLogger, std::vector<engine::sdk::AnalyticsParameter>> {
  public:
    static constexpr const char* NAME = "FirebaseLogger";

    // Scene-configured: wait for the analytics SDK before sending.
    bool isDependencyResolve = true;

    FirebaseLogger() = default;
    FirebaseLogger(const FirebaseLogger& other);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void LogLevelComplete(int level, float time, const std::string& gamemode, const std::string& difficulty);
    // `isNewRecord` is accepted and not used.
    void SubmitScore(int score, bool isNewRecord);
    void SubmitAmount(int amount, bool isNewRecord);
    void SubmitScoreAmount(int score, int amount, bool isNewRecord);
    // Logs one event named `parameterName`: the item identifier 0, "game_id", then
    // one text parameter per entry of `stats`, in order.
    void SubmitCustomStats(const std::vector<std::pair<std::string, std::string>>& stats,
                           const std::string& parameterName);

    bool isFirebaseReady() const { return _isFirebaseReady; }

  protected:
    bool CheckConditions() override { return !isDependencyResolve || _isFirebaseReady; }
    void SendEvent(const std::string& name,
                   const std::vector<engine::sdk::AnalyticsParameter>& parameters) override;
    void OnInitialization() override {}

  private:
    bool _isFirebaseReady = false;
    std::shared_ptr<SdkEvent::List> _readinessEvent;
    SdkEvent::Handle _readinessHandle = 0;
};
