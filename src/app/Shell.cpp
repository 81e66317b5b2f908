#include "app/Shell.h"

#include "ads/AdNetworksInitializers.h"
#include "ads/AdNetworksManager.h"
#include "analytics/FirebaseCrashlytics.h"
#include "analytics/FirebaseInitializer.h"
#include "analytics/FirebaseLogger.h"
#include "analytics/FirebaseRemoteConfigController.h"
#include "analytics/GAIDGetter.h"
#include "analytics/NetworkStatsSender.h"
#include "app/AdsLayer.h"
#include "app/ConsentLayer.h"
#include "app/Settings.h"
#include "consent/IConsentState.h"
#include "consent/VpnCheckerController.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/runtime/StateReport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/session/GameManager.h"
#include "prompts/MobileNativePopupsController.h"
#include "prompts/RateUsPopupController.h"

namespace {

// Adds a persistent object named `name` holding a T unless the run already has one;
// the run's T either way.
template <class T> T* Ensure(engine::Scene& scene, const char* name) {
    if (auto all = scene.FindAll<T>(); !all.empty()) return all.front();
    return scene.CreateObject(name)->AddComponent<T>();
}

} // namespace

const char* Shell::LaunchStepName(LaunchStep step) {
    switch (step) {
    case LaunchStep::consent:
        return "consent";
    case LaunchStep::vpnGate:
        return "vpnGate";
    case LaunchStep::adsManager:
        return "adsManager";
    case LaunchStep::analytics:
        return "analytics";
    case LaunchStep::game:
        return "game";
    case LaunchStep::done:
        return "done";
    }
    return "?";
}

void Shell::Compose(engine::Scene& scene) {
    // The order of creation is the order in which their start hooks run, after the
    // game scene's own objects.
    Ensure<Shell>(scene, "Shell");
    engine::PrefsStore& prefs = engine::PrefsStore::Current();
    // The ads manager with its settings record, its dispatcher and the spinner.
    if (!AdNetworksManager::instanceIfAny() && scene.FindAll<AdNetworksManager>().empty())
        BuildAdsLayer(scene, AdsLayerConfig::Load(AdsLayerConfig::DefaultFile(), Settings::Current()), prefs);
    // The consent component starts the mediation SDK through the ads manager before the
    // first frame and asks for consent when the SDK says it applies.
    BuildConsentLayer(scene, Settings::Current(), prefs);
    // The initializer chain's first link waits for the VPN gate.
    AdNetworksManagerVpnInitializer::SetVpnTest(&Shell::IsVpnGatePassed);
    // The remote configuration subscribes to the analytics readiness in its start hook,
    // before the initializer's start begins the check.
    Ensure<FirebaseRemoteConfigController>(scene, "FirebaseRemoteConfigController");
    Ensure<FirebaseInitializer>(scene, "FirebaseInitializer");
    // Marks the crash reports ready once the analytics SDK is up.
    Ensure<FirebaseCrashlytics>(scene, "FirebaseCrashlytics");
    Ensure<FirebaseLogger>(scene, "FirebaseLogger");
    // The stats server's address, shared by the progress reports and the VPN gate. Their
    // paths follow it ("c/s", "games/..."), so an address without its final "/" gets one.
    if (std::string stats = Settings::Current().GetString("urls.stats"); !stats.empty()) {
        if (stats.back() != '/') stats += '/';
        VpnCheckerController::SetStatsBaseUrl(stats);
    }
    Ensure<NetworkStatsSender>(scene, "NetworkStatsSender");
    Ensure<RateUsPopupController>(scene, "RateUsPopupController");
    auto* popups = Ensure<MobileNativePopupsController>(scene, "MobileNativePopupsController");
    for (auto* ads : scene.FindAll<AdNetworksManager>())
        ads->SetPopups(popups);
    // The advertising identifier is asked for at once; the VPN gate covers the game
    // from its start hook until its test passes.
    Ensure<GAIDGetter>(scene, "GAIDGetter");
    Ensure<VpnCheckerController>(scene, "VpnCheckerController")->SetPopups(popups);
}

void Shell::OnStart() {
    _stateHandle = engine::StateReport::Add("launch", [self = engine::Ref<Shell>(this)](auto& state) {
        if (self) state["launch"] = LaunchStepName(self->_step);
    });
    StartTask(Launch());
}

void Shell::OnDestroy() {
    if (_stateHandle) engine::StateReport::Remove(_stateHandle);
    _stateHandle = 0;
    SingletonMono::OnDestroy();
}

engine::Task Shell::Await(LaunchStep step, bool (*condition)()) {
    _step = step;
    while (!condition())
        co_await engine::NextFrame();
}

engine::Task Shell::Launch() {
    co_await Await(LaunchStep::consent, IsConsentDecided);
    co_await Await(LaunchStep::vpnGate, IsVpnGatePassed);
    co_await Await(LaunchStep::adsManager, IsAdsManagerInitialized);
    co_await Await(LaunchStep::analytics, IsAnalyticsStarted);
    co_await Await(LaunchStep::game, IsGameSceneUp);
    _step = LaunchStep::done;
}

// The consent component (GDPRConsent) decides, once the mediation SDK is up, whether the
// consent page must be shown, and collects the answers.
bool Shell::IsConsentDecided() {
    IConsentState* consent = IConsentState::Current();
    return !consent || consent->isDecided();
}

// The VPN gate keeps the game covered while a VPN is active unless the stats server
// vouches for the player.
bool Shell::IsVpnGatePassed() {
    auto* gate = VpnCheckerController::instanceIfAny();
    return !gate || gate->isTestPassed();
}

// The initializer chain waits for the VPN test and the advertising consent, picks the
// ads settings by the partner apps installed and initialises the ads manager, which
// waits for the mediation SDK.
bool Shell::IsAdsManagerInitialized() {
    auto* ads = AdNetworksManager::instanceIfAny();
    return ads && ads->isInitialized();
}

// The analytics initializer checks what the SDK depends on and brings it up; the SDK's
// readiness starts the remote configuration's fetch on the SDK's thread (the launch
// does not wait for the values). Asks without creating: the composition made both.
bool Shell::IsAnalyticsStarted() {
    auto* analytics = FirebaseInitializer::instanceIfAny();
    return analytics && analytics->isFirebaseInitialized() && FirebaseRemoteConfigController::instanceIfAny();
}

// The game scene restores a saved running game, or shows the main menu in `menu`.
bool Shell::IsGameSceneUp() {
    return Zentrix::Scripts::GameManager::instance != nullptr;
}
