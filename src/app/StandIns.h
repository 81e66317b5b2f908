#pragma once
// Configures the SDK stand-ins from the settings (standins.*). False with a message
// naming the key and what was expected when a value is not usable.
#include <cstddef>
#include <filesystem>
#include <string>

class Settings;

namespace engine::sdk {
class AnalyticsStandIn;
class GaidPluginStandIn;
class MaxSdkStandIn;
class NativeDialogsStandIn;
class RemoteConfigStandIn;
class SocialSdkStandIn;
class StoreReviewStandIn;
} // namespace engine::sdk

// The SDK stand-ins of the process, gathered once by the program and handed to each
// step below. They are made in the order of the members (the state report lists the
// keys of the remote configuration before those of the dialogs).
struct StandInSet {
    engine::sdk::AnalyticsStandIn& analytics;
    engine::sdk::RemoteConfigStandIn& remoteConfig;
    engine::sdk::MaxSdkStandIn& ads;
    engine::sdk::StoreReviewStandIn& review;
    engine::sdk::SocialSdkStandIn& social;
    engine::sdk::NativeDialogsStandIn& dialogs;
    engine::sdk::GaidPluginStandIn& gaid;

    // The process's one stand-in of each SDK.
    static StandInSet Process();
};

bool ConfigureStandIns(const StandInSet& standIns, const Settings& settings, std::string& error);
// The choices that depend on the run: full-screen ads close by themselves after their
// countdown in headless runs (standins.ads.autoClose "headless", the default), and the
// consent page answers by itself there (standins.consent.pageAnswers).
void ConfigureStandInsForRun(const StandInSet& standIns, bool headless);
// The advertising-identifier plugin (standins.gaid.*): the configured value, else the
// device's own, kept in `dataDir` (made on the first run). False with a message when
// neither can be had.
inline constexpr std::size_t MAX_ADVERTISING_ID_CHARS = 256;
bool ConfigureAdvertisingId(const StandInSet& standIns, const Settings& settings,
                            const std::filesystem::path& dataDir, std::string& error);
// The analytics events file and the crash reports go to `dataDir`; a report the last
// run left is filed and named in the log.
inline constexpr const char* ANALYTICS_EVENTS_FILE = "analytics-events.jsonl";
void ConfigureReports(const StandInSet& standIns, const std::filesystem::path& dataDir);
// Stops the stand-ins' own threads (end of the program).
void ShutdownStandIns(const StandInSet& standIns);
