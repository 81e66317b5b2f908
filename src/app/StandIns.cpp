#include "app/StandIns.h"

#include "app/Settings.h"
#include "engine/sdk/analytics/AnalyticsStandIn.h"
#include "engine/sdk/analytics/BackendThread.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"
#include "prompts/MobileNativePopupsController.h"

#include <cmath>

namespace {

bool NonNegative(const Settings& s, const char* key, double def, double& out, std::string& error) {
    out = s.GetDouble(key, def);
    if (!std::isfinite(out) || out < 0) {
        error = "settings: " + std::string(key) + " must be a number >= 0";
        return false;
    }
    return true;
}

} // namespace

bool ConfigureStandIns(const Settings& settings, std::string& error) {
    using namespace engine::sdk;

    AnalyticsStandInConfig analytics;
    analytics.dependencyFailures = settings.GetInt("standins.analytics.dependencyFailures", 0);
    if (analytics.dependencyFailures < 0) {
        error = "settings: standins.analytics.dependencyFailures must be a whole number >= 0";
        return false;
    }
    for (auto [key, target] : {std::pair{"standins.analytics.dependencyStatus", &analytics.finalStatus},
                               std::pair{"standins.analytics.failureStatus", &analytics.failureStatus}}) {
        std::string name =
            settings.GetString(key, target == &analytics.finalStatus ? "available" : "unavailableOther");
        auto status = ParseDependencyStatus(name);
        if (!status) {
            error = "settings: " + std::string(key) + " is '" + name + "', expected a dependency status name";
            return false;
        }
        *target = *status;
    }
    if (!NonNegative(settings, "standins.analytics.checkSeconds", 0, analytics.checkSeconds, error))
        return false;
    AnalyticsStandIn::Instance().Configure(analytics);

    RemoteConfigStandInConfig remote;
    remote.source = settings.GetString("standins.remoteConfig.source", "data/remote_config.json");
    remote.baseFolder = Settings::FindDataFolder().parent_path();
    std::string outcome = settings.GetString("standins.remoteConfig.fetchOutcome", "success");
    auto parsed = ParseFetchOutcome(outcome);
    if (!parsed) {
        error = "settings: standins.remoteConfig.fetchOutcome is '" + outcome +
                "', expected success, failure, throttled or pending";
        return false;
    }
    remote.outcome = *parsed;
    if (!NonNegative(settings, "standins.remoteConfig.throttleSeconds", 3600, remote.throttleSeconds, error))
        return false;
    if (!NonNegative(settings, "standins.remoteConfig.fetchSeconds", 0.3, remote.fetchSeconds, error))
        return false;
    RemoteConfigStandIn::Instance().Configure(remote);

    // The dialog stand-in reports the `dialog` state key from the start.
    NativeDialogsStandIn::Instance();
    MobileNativePopupsController::SetStoreAppPageBase(
        settings.GetString("urls.storeAppPage", "https://play.google.com/"));
    return true;
}

void ShutdownStandIns() {
    engine::sdk::BackendThread::Shutdown();
}
