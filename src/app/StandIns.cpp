#include "app/StandIns.h"

#include "app/Settings.h"
#include "engine/Log.h"
#include "engine/sdk/ads/MaxSdkStandIn.h"
#include "engine/sdk/analytics/AnalyticsStandIn.h"
#include "engine/sdk/analytics/BackendThread.h"
#include "engine/sdk/analytics/CrashReports.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/sdk/gaid/GaidPluginStandIn.h"
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"
#include "engine/sdk/review/StoreReviewStandIn.h"
#include "engine/sdk/social/SocialSdkStandIn.h"
#include "engine/sdk/webview/WebView.h"
#include "prompts/MobileNativePopupsController.h"

#include <optional>
#include <string>

namespace {

using engine::sdk::MaxSdkStandIn;
using engine::sdk::SocialSdkStandIn;
using engine::sdk::StoreReviewStandIn;

// A stand-in's automatic behaviour: only in headless runs, always, or never.
enum class AutoClose { headless, on, off };
// The modes are stored rather than applied at once, because whether the run is headless is not
// known until ConfigureStandInsForRun. Until settings are read they stand at headless, the same
// value a missing key gives.
AutoClose g_adsAutoClose = AutoClose::headless;
// What the consent page answers by itself (standins.consent.autoAnswer: in headless runs).
engine::sdk::WebViewStandInConfig g_pageAnswers;
// Decides whether g_pageAnswers reaches the web view at all; the answers themselves are kept even
// when the mode turns them off.
AutoClose g_pageAnswersMode = AutoClose::headless;
// Whether the review card answers by itself (standins.review.autoAnswer).
AutoClose g_reviewAnswerMode = AutoClose::headless;
// Whether the login sheet answers by itself (standins.social.autoAnswer).
AutoClose g_socialAnswerMode = AutoClose::headless;

// Reads the name under `key` (`fallback` when it is missing) through `parse`; a name
// `parse` does not know is an error that lists what was `expected`.
template <class T, class Parse>
bool ReadName(const Settings& settings, const char* key, const char* fallback, Parse parse,
              const char* expected, T& out, std::string& error) {
    // The fallback goes through `parse` like a configured name, so it has to be one of the
    // accepted names; otherwise a missing key would be reported as an error.
    const std::string name = settings.GetString(key, fallback);
    auto parsed = parse(name);
    if (!parsed) {
        // For example, "maybe" under standins.ads.autoClose gives "settings:
        // standins.ads.autoClose is 'maybe', expected headless, on or off". `out` keeps its former
        // value.
        error = "settings: " + std::string(key) + " is '" + name + "', expected " + expected;
        return false;
    }
    out = *parsed;
    return true;
}

// Serves the ads, consent, review and social modes alike, so a new mode name has to be added to
// the enum, to this parser, to the expected text and to AutoOn.
bool ReadAutoMode(const Settings& settings, const char* key, AutoClose& out, std::string& error) {
    auto parse = [](const std::string& mode) -> std::optional<AutoClose> {
        if (mode == "headless") return AutoClose::headless;
        if (mode == "on") return AutoClose::on;
        if (mode == "off") return AutoClose::off;
        return std::nullopt;
    };
    return ReadName(settings, key, "headless", parse, "headless, on or off", out, error);
}

// Resolves a mode to a plain yes or no: "on" holds in a window too, "off" holds in headless runs
// too, and "headless" gives back the flag itself.
bool AutoOn(AutoClose mode, bool headless) {
    return mode == AutoClose::on || (mode == AutoClose::headless && headless);
}

bool ConfigureAds(MaxSdkStandIn& sdk, const Settings& settings, std::string& error) {
    using namespace engine::sdk;
    // Starts from the struct's own defaults and passes each one as the fallback, so a missing
    // number leaves that default in force.
    MaxSdkStandInConfig ads;
    // The settings' ranges ("$ranges" in data/settings.json) were checked on loading.
    ads.initSeconds = settings.GetDouble("standins.ads.initSeconds", ads.initSeconds);
    ads.fillRate = settings.GetDouble("standins.ads.fillRate", ads.fillRate);
    ads.latencySeconds = settings.GetDouble("standins.ads.latencySeconds", ads.latencySeconds);
    ads.loadFailureRate = settings.GetDouble("standins.ads.loadFailureRate", ads.loadFailureRate);
    ads.showFailureRate = settings.GetDouble("standins.ads.showFailureRate", ads.showFailureRate);
    ads.bannerRefreshSeconds =
        settings.GetDouble("standins.ads.bannerRefreshSeconds", ads.bannerRefreshSeconds);
    ads.adSeconds = settings.GetDouble("standins.ads.adSeconds", ads.adSeconds);
    if (!ReadName(settings, "standins.ads.rewardOutcome", "granted", ParseRewardOutcome,
                  "granted, notGranted, rewardBeforeDisplay or displayFailure", ads.rewardOutcome, error))
        return false;
    if (!ReadAutoMode(settings, "standins.ads.autoClose", g_adsAutoClose, error)) return false;
    // Only an explicit "on" counts at this stage; "headless" gives false until
    // ConfigureStandInsForRun works the value out again with the real flag.
    ads.autoClose = g_adsAutoClose == AutoClose::on;
    // The text is passed on unchanged once checked, so the spelling matters: GDPRConsent compares
    // its dialog state with "applies" and "doesNotApply", and treats other states as not needing
    // the page now.
    auto dialogState = [](const std::string& state) -> std::optional<std::string> {
        if (state == "doesNotApply" || state == "applies" || state == "unknown") return state;
        return std::nullopt;
    };
    if (!ReadName(settings, "standins.consent.dialogState", "doesNotApply", dialogState,
                  "doesNotApply, applies or unknown", ads.consentDialogState, error))
        return false;
    // The ads configuration is in force from here, so a bad standins.consent.autoAnswer below
    // still returns false but does not undo it.
    sdk.Configure(ads);
    // Cleared first so that answers from an earlier configuration do not survive when their keys
    // are absent from these settings.
    g_pageAnswers = {};
    if (!ReadAutoMode(settings, "standins.consent.autoAnswer", g_pageAnswersMode, error)) return false;
    // An absent key leaves the answer at the default of WebViewStandInConfig, which keeps "not
    // configured" apart from a configured false.
    for (auto [key, target] :
         {std::pair{"standins.consent.pageAnswers.advertisement", &g_pageAnswers.answerAdvertisement},
          std::pair{"standins.consent.pageAnswers.analytics", &g_pageAnswers.answerAnalytics}})
        if (settings.Has(key)) *target = settings.GetBool(key, true);
    return true;
}

bool ConfigureReview(StoreReviewStandIn& standIn, const Settings& settings, std::string& error) {
    using namespace engine::sdk;
    StoreReviewStandInConfig review;
    for (auto [key, target] : {std::pair{"standins.review.requestError", &review.requestError},
                               std::pair{"standins.review.launchError", &review.launchError}})
        if (!ReadName(settings, key, "NoError", ParseReviewError,
                      "NoError, PlayStoreNotFound, NetworkError, InternalError or InvalidRequest", *target,
                      error))
            return false;
    // The settings' ranges ("$ranges" in data/settings.json) were checked on loading.
    review.requestSeconds = settings.GetDouble("standins.review.requestSeconds", review.requestSeconds);
    review.launchSeconds = settings.GetDouble("standins.review.launchSeconds", review.launchSeconds);
    review.answerSeconds = settings.GetDouble("standins.review.answerSeconds", review.answerSeconds);
    review.autoStars = settings.GetInt("standins.review.autoStars", review.autoStars);
    // Only the mode is kept here. The struct's autoAnswer stays at its default until SetAutoAnswer
    // fills it in, so configuring again without the run step loses the earlier choice.
    if (!ReadAutoMode(settings, "standins.review.autoAnswer", g_reviewAnswerMode, error)) return false;
    standIn.Configure(review);
    return true;
}

bool ConfigureSocial(SocialSdkStandIn& standIn, const Settings& settings, std::string& error) {
    using namespace engine::sdk;
    SocialSdkStandInConfig social;
    if (!ReadName(settings, "standins.social.answer", "token", ParseSocialAnswer, "token, cancel or error",
                  social.answer, error))
        return false;
    // The settings' ranges ("$ranges" in data/settings.json) were checked on loading.
    social.initSeconds = settings.GetDouble("standins.social.initSeconds", social.initSeconds);
    social.loginSeconds = settings.GetDouble("standins.social.loginSeconds", social.loginSeconds);
    social.answerSeconds = settings.GetDouble("standins.social.answerSeconds", social.answerSeconds);
    if (!ReadAutoMode(settings, "standins.social.autoAnswer", g_socialAnswerMode, error)) return false;
    standIn.Configure(social);
    return true;
}

// Sets the `autoAnswer` of a stand-in's configuration for this run.
template <class StandIn> void SetAutoAnswer(StandIn& standIn, AutoClose mode, bool headless) {
    // Works on the current configuration and changes one field, so the delays and outcomes set by
    // ConfigureReview or ConfigureSocial are kept.
    auto config = standIn.config();
    config.autoAnswer = AutoOn(mode, headless);
    standIn.Configure(config);
}

} // namespace

StandInSet StandInSet::Process() {
    using namespace engine::sdk;
    // A braced list is evaluated from left to right, so this order is the order in which the
    // instances are first asked for and has to match the members. The set holds references and
    // owns nothing.
    return {AnalyticsStandIn::Instance(),   RemoteConfigStandIn::Instance(), MaxSdkStandIn::Instance(),
            StoreReviewStandIn::Instance(), SocialSdkStandIn::Instance(),    NativeDialogsStandIn::Instance(),
            GaidPluginStandIn::Instance()};
}

void ConfigureStandInsForRun(const StandInSet& standIns, bool headless) {
    SetAutoAnswer(standIns.review, g_reviewAnswerMode, headless);
    SetAutoAnswer(standIns.social, g_socialAnswerMode, headless);
    auto& sdk = standIns.ads;
    auto config = sdk.config();
    // Replaces the provisional value from ConfigureAds: with mode "headless", a headless run gives
    // true and a windowed run gives false.
    config.autoClose = AutoOn(g_adsAutoClose, headless);
    sdk.Configure(config);
    // In a window the player answers the consent page.
    engine::sdk::WebView::Configure(
        AutoOn(g_pageAnswersMode, headless) ? g_pageAnswers : engine::sdk::WebViewStandInConfig{});
}

// Runs analytics, remote configuration, ads, review and social in turn and stops at the first
// unusable value. A bad review name, for instance, leaves the first three already configured and
// social untouched.
bool ConfigureStandIns(const StandInSet& standIns, const Settings& settings, std::string& error) {
    using namespace engine::sdk;

    // The settings' ranges ("$ranges" in data/settings.json) were checked on loading.
    AnalyticsStandInConfig analytics;
    analytics.dependencyFailures = settings.GetInt("standins.analytics.dependencyFailures", 0);
    for (auto [key, target] : {std::pair{"standins.analytics.dependencyStatus", &analytics.finalStatus},
                               std::pair{"standins.analytics.failureStatus", &analytics.failureStatus}})
        if (!ReadName(settings, key, target == &analytics.finalStatus ? "available" : "unavailableOther",
                      ParseDependencyStatus, "a dependency status name", *target, error))
            return false;
    analytics.checkSeconds = settings.GetDouble("standins.analytics.checkSeconds", 0);
    standIns.analytics.Configure(analytics);

    RemoteConfigStandInConfig remote;
    remote.source = settings.GetString("standins.remoteConfig.source", "data/remote_config.json");
    // The base is the parent of the data folder because the default source already begins with
    // "data/"; using the data folder itself would repeat that part.
    remote.baseFolder = Settings::FindDataFolder().parent_path();
    if (!ReadName(settings, "standins.remoteConfig.fetchOutcome", "success", ParseFetchOutcome,
                  "success, failure, throttled or pending", remote.outcome, error))
        return false;
    remote.throttleSeconds = settings.GetDouble("standins.remoteConfig.throttleSeconds", 3600);
    remote.fetchSeconds = settings.GetDouble("standins.remoteConfig.fetchSeconds", 0.3);
    standIns.remoteConfig.Configure(remote);

    if (!ConfigureAds(standIns.ads, settings, error)) return false;
    if (!ConfigureReview(standIns.review, settings, error)) return false;
    if (!ConfigureSocial(standIns.social, settings, error)) return false;

    // The dialog stand-in reports the `dialog` state key from the start (it did since
    // StandInSet::Process made it).
    MobileNativePopupsController::SetStoreAppPageBase(
        settings.GetString("urls.storeAppPage", "https://play.google.com/"));
    return true;
}

bool ConfigureAdvertisingId(const StandInSet& standIns, const Settings& settings,
                            const std::filesystem::path& dataDir, std::string& error) {
    using engine::sdk::GaidPluginStandIn;
    engine::sdk::GaidPluginStandInConfig gaid;
    gaid.errors = settings.GetInt("standins.gaid.errors", 0);
    gaid.answerSeconds = settings.GetDouble("standins.gaid.answerSeconds", gaid.answerSeconds);
    gaid.identifier = settings.GetString("standins.gaid.value");
    // The limit applies to the configured value only: 256 passes and 257 is refused. The check
    // comes before the plugin is configured, so a refused value leaves it unchanged.
    if (gaid.identifier.size() > MAX_ADVERTISING_ID_CHARS) {
        error = "settings: standins.gaid.value is longer than " + std::to_string(MAX_ADVERTISING_ID_CHARS) +
                " characters";
        return false;
    }
    // An empty or missing setting means the device's own identifier; a configured one never
    // touches `dataDir`.
    if (gaid.identifier.empty()) {
        gaid.identifier = GaidPluginStandIn::DeviceIdentifier(dataDir, error);
        if (gaid.identifier.empty()) {
            // `error` already holds the reason from DeviceIdentifier. The right-hand side is built
            // in full before the assignment, so the old text ends up inside the brackets.
            error = "the advertising identifier cannot be kept in the data directory (" + error + ")";
            return false;
        }
    }
    standIns.gaid.Configure(gaid);
    return true;
}

void ConfigureReports(const StandInSet& standIns, const std::filesystem::path& dataDir) {
    using namespace engine::sdk;
    standIns.analytics.SetEventFile(dataDir / ANALYTICS_EVENTS_FILE);
    CrashReports::SetDirectory(dataDir);
    // Having no report is the ordinary case and logs nothing.
    if (auto report = CrashReports::TakeLastReport(dataDir))
        engine::LogWarning("The last run crashed; its report is " + report->string());
}

// BackendThread and WebView are stopped through static calls, as they are not members of the set.
// Nothing here calls analytics, remoteConfig or dialogs directly.
void ShutdownStandIns(const StandInSet& standIns) {
    standIns.gaid.Shutdown();
    engine::sdk::BackendThread::Shutdown();
    standIns.ads.Shutdown();
    engine::sdk::WebView::Shutdown();
    standIns.review.Shutdown();
    standIns.social.Shutdown();
}
