/*
 * Turns game results into named parameter lists and hands them to the base's LogEvent. The base
 * calls SendEvent at once when CheckConditions holds, and otherwise from its queue later. The flag
 * behind that condition is set by the initializer's main-thread signal, subscribed to in OnStart
 * and dropped in OnDestroy.
 */
#include "analytics/FirebaseLogger.h"

#include "analytics/FirebaseInitializer.h"
#include "engine/platform/Platform.h"

#include <sstream>

using engine::sdk::AnalyticsParameter;

// Only the scene setting is carried over; readiness and the subscription start afresh.
FirebaseLogger::FirebaseLogger(const FirebaseLogger& other)
    : GdprDependAnalyticsService(other), isDependencyResolve(other.isDependencyResolve) {}

void FirebaseLogger::OnCreate() {
    // Set first, because the base puts the name into its log lines.
    _name = NAME;
    GdprDependAnalyticsService::OnCreate();
}

void FirebaseLogger::OnStart() {
    GdprDependAnalyticsService::OnStart();
    FirebaseInitializer* initializer = FirebaseInitializer::instance();
    if (!initializer) return;
    _readinessEvent = initializer->onFirebaseInitialized.Share();
    _readinessHandle = _readinessEvent->Subscribe([this] { _isFirebaseReady = true; });
}

void FirebaseLogger::OnDestroy() {
    // The subscriber captures this, so it must be gone before the object is. The list is null when
    // OnStart found no initializer.
    if (_readinessEvent) _readinessEvent->Unsubscribe(_readinessHandle);
    _readinessEvent.reset();
    GdprDependAnalyticsService::OnDestroy();
}

void FirebaseLogger::SendEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    engine::sdk::Analytics().LogEvent(name, parameters);
}

void FirebaseLogger::SubmitCustomStats(const std::vector<std::pair<std::string, std::string>>& stats,
                                       const std::string& parameterName) {
    engine::LogInfo("FirebaseLogger: Submit firebase stats");
    std::vector<AnalyticsParameter> parameters;
    // Two extra slots for the fixed parameters that precede the stats.
    parameters.reserve(stats.size() + 2);
    parameters.push_back({engine::sdk::PARAMETER_ITEM_ID, std::int64_t{0}});
    parameters.push_back({"game_id", engine::Platform::PackageIdentifier()});
    for (const auto& [key, value] : stats)
        parameters.push_back({key, value});
    LogEvent(parameterName, parameters);
}

void FirebaseLogger::LogLevelComplete(int level, float time, const std::string& gamemode,
                                      const std::string& difficulty) {
    std::ostringstream seconds;
    // The stream's default format drops trailing zeros: 83.25 becomes "83.25", where
    // std::to_string would give "83.250000".
    seconds << time;
    SubmitCustomStats({{engine::sdk::PARAMETER_ITEM_NAME, "level_complete"},
                       {"level", std::to_string(level)},
                       {"completition_time", seconds.str()},
                       {"game_mode", gamemode},
                       {"difficulty", difficulty}},
                      "level_complete");
}

void FirebaseLogger::SubmitScore(int score, bool) {
    // A score of 50 yields three parameters: the item identifier as the integer 0, "game_id", and
    // "score" as the text "50".
    SubmitCustomStats({{"score", std::to_string(score)}}, "level_complete");
}

void FirebaseLogger::SubmitAmount(int amount, bool) {
    SubmitCustomStats({{"amount", std::to_string(amount)}}, "level_complete");
}

void FirebaseLogger::SubmitScoreAmount(int score, int amount, bool) {
    SubmitCustomStats({{"score", std::to_string(score)}, {"amount", std::to_string(amount)}},
                      "level_complete");
}
