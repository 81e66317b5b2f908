/*
 * Starts the ad SDK and the ad units of one settings record, then routes requests to show banners,
 * interstitials and rewarded videos to those units. Initialize waits for the SDK, installs the
 * record and schedules the start of its units; IsInitialized turns true when that delayed start
 * runs. Show requests before that point are handled by kind: a banner waits, an interstitial is
 * refused and a rewarded video ends in a "not ready" popup. The record in _adsSettingsToUse is
 * shared by all of these paths, and Reset disposes it before another takes its place.
 */
#include "ads/AdNetworksManager.h"

#include "ads/AdUnitDelayed.h"
#include "ads/AdsSettings.h"
#include "ads/AllInOneMainThreadDispatcher.h"
#include "ads/BannerOverlay.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/Placements.h"
#include "core/Coroutines.h"
#include "core/Handed.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/runtime/StateReport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/ads/MaxSdk.h"
#include "engine/time/Time.h"
#include "prompts/MobileNativePopupsController.h"

#include <sstream>

using namespace AdNetworks;
using engine::sdk::MaxSdk;

namespace {
const char* TrueFalse(bool v) {
    return v ? "True" : "False";
}
std::string Clock() {
    std::ostringstream out;
    out << engine::Time::time();
    return out.str();
}
} // namespace

// ---- Current and logging ---------------------------------------------------------------

namespace {
// Not owned. While it is null, Current() answers with the singleton.
IAdnetworksManager* g_currentManager = nullptr;
} // namespace

void IAdnetworksManager::StartSdk() {
    // This starts the SDK but no ad units; those need a call to Initialize.
    if (auto* ads = AdNetworksManager::instance()) ads->InitializeMaxSdk();
}

IAdnetworksManager* IAdnetworksManager::Current() {
    if (g_currentManager) return g_currentManager;
    return AdNetworksManager::instance();
}

void IAdnetworksManager::SetCurrent(IAdnetworksManager* manager) {
    IAdnetworksManager*& _currentManager = g_currentManager;
    auto name = [](IAdnetworksManager* m) {
        auto* go = m ? m->GameObject() : nullptr;
        return go ? go->name() : std::string("(no object)");
    };
    if (!manager) {
        _currentManager = nullptr;
        return;
    }
    // The first manager set stays in force. Setting it again is harmless, another one is refused
    // with an error, and a change needs SetCurrent(nullptr) first.
    if (_currentManager == manager) return;
    if (_currentManager) {
        engine::LogError("###AdNetworks: CurrentManager alreday set to : " + name(_currentManager) +
                         "   Can't set to " + name(manager));
        return;
    }
    _currentManager = manager;
    engine::LogInfo("Set CurrentManager: " + name(manager));
}

void AdNetworksManager::Log(const std::string& msg) {
    // The switch is static and is copied from _isLog in AwakeSingleton, so lines logged before
    // that follow its earlier value.
    if (_isLogging) engine::LogInfo(LOG_PREFIX + msg);
}

void AdNetworksManager::ResetStatics() {
    g_currentManager = nullptr;
    _isLogging = false;
    SingletonMono::ResetStatics();
}

// ---- life ------------------------------------------------------------------------------

void AdNetworksManager::AwakeSingleton() {
    // A manager made on demand (IAdnetworksManager::Current without an ads layer) keeps
    // its switch in the process's store; the ads layer's builder hands over its own
    // before this runs.
    if (!_prefs) _prefs = &engine::PrefsStore::Current();
    // Copied before the first Log call, which would otherwise follow the old switch.
    _isLogging = _isLog;
    Log("Awake Adnetworks");
    // The SDK's initialised event is passed on through this dispatcher, so it must exist before
    // Initialize subscribes.
    if (!GetComponent<AllInOneMainThreadDispatcher>())
        gameObject()->AddComponent<AllInOneMainThreadDispatcher>();
    // The reporter holds a tested reference, and OnDestroy removes it by the handle kept here.
    _stateHandle =
        engine::StateReport::Add("ads", [self = engine::Ref<AdNetworksManager>(this)](auto& state) {
            if (!self) return;
            nlohmann::ordered_json ads;
            ads["initialized"] = self->IsInitialized;
            auto units = nlohmann::ordered_json::array();
            if (self->_adsSettingsToUse)
                for (AdUnit* u : self->_adsSettingsToUse->AllUnits())
                    units.push_back({{"type", AdUnit::TypeName(u->unitType())},
                                     {"name", u->_name},
                                     {"status", AdUnit::StatusName(u->loadStatus())}});
            ads["units"] = std::move(units);
            const bool inter = self->IsShowingInterstitial(), rewarded = self->IsShowingRewardedVideo();
            ads["showing"] = inter      ? nlohmann::ordered_json("interstitial")
                             : rewarded ? nlohmann::ordered_json("rewarded")
                                        : nlohmann::ordered_json();
            ads["banner"] = self->IsBannerShowing();
            ads["enabled"] = self->AdsEnabled();
            state["ads"] = std::move(ads);
        });
    // This path does not go through the chain of initializers: it takes the default record and
    // passes true as the consent.
    if (autoInitialize && !IsInitialized) Initialize(settingsDefault, true);
    if (isShowBannerOverlay && isShowBannerOverlayAlways) SetBannerOverlayActive(true);
}

void AdNetworksManager::OnStart() {
    Placements::RetrievePlacements();
}

// (A duplicate destroyed at its creation has nothing of this to undo.)
void AdNetworksManager::OnDestroy() {
    *_alive = false;
    // _alive is already false here, so an initialised event still queued in the dispatcher does
    // nothing when its turn comes.
    if (_isMaxInitSubscribed) MaxSdk().Callbacks().OnSdkInitializedEvent.Unsubscribe(_maxInitHandle);
    _isMaxInitSubscribed = false;
    if (_adsSettingsToUse) _adsSettingsToUse->Dispose();
    if (_stateHandle) engine::StateReport::Remove(_stateHandle);
    _stateHandle = 0;
    SingletonMono::OnDestroy();
}

// ---- SDK start-up and initialisation ---------------------------------------------------

void AdNetworksManager::InitializeMaxSdk() {
    StartTask(MaxSdkStartup());
}

// Waits three frames before touching the SDK, then polls once a frame until the SDK reports itself
// ready. The units are not started from here; a pending Initialize notices the ready SDK at its
// next retry.
engine::Task AdNetworksManager::MaxSdkStartup() {
    for (int i = 0; i < 3; ++i)
        co_await engine::NextFrame();
    _isWaitInit = true;
    Log("INIT 1");
    Log("INIT max init sdk");
    MaxSdk().InitializeSdk();
    while (!MaxSdk().IsInitialized())
        co_await engine::NextFrame();
    Log("MAX Sdk INITED");
}

void AdNetworksManager::Initialize(bool GDPRConsent) {
    Initialize(settingsDefault, GDPRConsent);
}

// Taken by value on purpose: _CheckForceInit passes _adsSettingsToUse itself, and this copy keeps
// the record alive when Reset clears that member.
void AdNetworksManager::Initialize(std::shared_ptr<AdsSettings> settings, bool GDPRConsent) {
    // Until the SDK is ready nothing is stored; the same request is tried again after
    // INIT_RETRY_SECONDS with its record and consent. Show requests in that time find
    // _isInitAllowed still unset if no earlier request was accepted.
    if (!MaxSdk().IsInitialized()) {
        engine::Ref<AdNetworksManager> self(this);
        Coroutines::ActionDelayed(
            [self, settings, GDPRConsent] {
                if (self) self->Initialize(settings, GDPRConsent);
            },
            INIT_RETRY_SECONDS);
        return;
    }
    // A null record means the default one. That may be null as well, which is why the banner
    // identifier is read under a test.
    if (!settings) settings = settingsDefault;
    Log("INIT");
    std::string bannerId;
    if (settings) bannerId = settings->_bannerUnits.adUnit()->identifier;
    Log("INIT   " + bannerId + "  " + TrueFalse(GDPRConsent));
    // The old record must be hidden and disposed while _adsSettingsToUse still points to it; after
    // the assignment below it could no longer be reached from here.
    if (_adsSettingsToUse) Reset();
    // Stored rather than passed along, because the consent task and the delayed unit start read it
    // later.
    _gdprConcent = GDPRConsent;
    _isInitAllowed = true;
    _adsSettingsToUse = settings;
    if (!_isMaxInitSubscribed) {
        Log("INIT sub to max init event");
        if (MaxSdk().IsInitialized()) {
            // The SDK is already up, so the handler is called directly instead of waiting for the
            // event. The dialog state is not known here and is left empty; it is used for the log
            // line alone.
            OnMaxSdkInitialized("");
        } else {
            StartTask(MaxSdkStartup());
        }
        std::weak_ptr<bool> alive = _alive;
        engine::Ref<AdNetworksManager> self(this);
        _maxInitHandle = MaxSdk().Callbacks().OnSdkInitializedEvent.Subscribe(
            [alive, self](const engine::sdk::SdkConfiguration& c) {
                // The state is copied out because the configuration is a reference and the queued
                // function runs after this callback may have returned.
                const std::string state = c.consentDialogState;
                AllInOneMainThreadDispatcher::Enqueue(std::function<void()>([alive, self, state] {
                    // Tested when the queued function runs, not when it is queued, since the
                    // manager can be destroyed in between.
                    if (auto a = alive.lock(); a && *a && self) self->OnMaxSdkInitialized(state);
                }));
            });
        _isMaxInitSubscribed = true;
        Log("INIT 2");
    } else if (IsInitialized) {
        // Another record after the units had started: its units start the same way.
        StartUnitsSoon();
    }
    // Sent for each accepted request, so a new consent value reaches the SDK even when the record
    // stays the same.
    StartTask(SetConsentNextFrame());
}

engine::Task AdNetworksManager::SetConsentNextFrame() {
    co_await engine::NextFrame();
    Log("INIT set consent");
    // Read after the wait: if two requests come in one frame, both tasks send the value of the
    // later one.
    MaxSdk().SetHasUserConsent(_gdprConcent);
}

void AdNetworksManager::OnMaxSdkInitialized(const std::string& consentDialogState) {
    Log("MaxSdk initialized! Consent: " + consentDialogState + " Init AdUnits!");
    _isWaitInit = false;
    StartUnitsSoon();
}

// Starts the units of the current record after UNITS_START_SECONDS. The record is held weakly, so
// a waiting start does not keep a replaced one alive.
void AdNetworksManager::StartUnitsSoon() {
    engine::Ref<AdNetworksManager> self(this);
    std::weak_ptr<AdsSettings> record = _adsSettingsToUse;
    _helper.ActionDelayed(
        [self, record] {
            auto settings = record.lock();
            // Drops a start that is out of date. If record A is replaced by B before the delay
            // ends, A's action finds B in use and returns, and B's own action starts B.
            if (!self || !settings || settings != self->_adsSettingsToUse) return;
            self->IsInitialized = true;
            // The moment secondsAfterInit counts from. It is set before the units are initialised
            // because ActionDelayedMaxDepends chooses its delay by it.
            self->_initTime = engine::Time::time();
            if (self->isMaxDebugging) MaxSdk().ShowMediationDebugger();
            Log("AdUnits Inited!");
            settings->Initialize(self->_gdprConcent, self.Get());
        },
        UNITS_START_SECONDS);
}

// Repeats the last accepted Initialize with its record and consent. Before one has been accepted
// it does nothing, so a show request cannot start the ads ahead of the initializer chain.
void AdNetworksManager::_CheckForceInit() {
    if (!_isInitAllowed) return;
    Log("###FORCE INIT11");
    Initialize(_adsSettingsToUse, _gdprConcent);
}

void AdNetworksManager::Reset() {
    Log("Reset");
    // Comes first because HideBanner needs the record that the next lines dispose and release.
    HideBanner();
    if (_adsSettingsToUse) _adsSettingsToUse->Dispose();
    _adsSettingsToUse.reset();
}

// ---- banners ---------------------------------------------------------------------------

void AdNetworksManager::ShowBanner(const std::string& name, const std::string& placement, bool isForced) {
    Log("Show Banner (s) " + name + " " + placement + " " + Clock());
    if (IsInitialized) {
        // An unknown name may give no unit; the request then ends here.
        if (auto* unit = GetBanner(name)) unit->Show(isForced);
        return;
    }
    // Each early request gets its own waiting task.
    StartTask(WaitInitThenShowBanner(name, placement, isForced));
}

// The strings are taken by value because the caller's references may be gone by the time the wait
// ends.
engine::Task AdNetworksManager::WaitInitThenShowBanner(std::string name, std::string placement,
                                                       bool isForced) {
    Log("Waiting for init");
    while (!IsInitialized)
        co_await engine::NextFrame();
    Log("Show Banner after waitInit ");
    // IsInitialized is true now, so this call takes the direct path and does not start another
    // wait.
    ShowBanner(name, placement, isForced);
}

void AdNetworksManager::HideBanner() {
    Log(std::string("Hide Banner ? ") + TrueFalse(IsInitialized));
    if (!IsInitialized) return;
    if (_adsSettingsToUse) _adsSettingsToUse->_bannerUnits.ForEach([](MaxAdsBannerUnit& u) { u.Hide(); });
    // An overlay set to stay on is left alone; otherwise it goes away together with the banners.
    if (isShowBannerOverlay && !isShowBannerOverlayAlways) SetBannerOverlayActive(false);
}

bool AdNetworksManager::IsBannerShowing() {
    return IsInitialized && _adsSettingsToUse && _adsSettingsToUse->_bannerUnits.isShowing();
}

bool AdNetworksManager::BannerOverlayActive() const {
    return _bannerOverlay && _bannerOverlay->activeSelf();
}

void AdNetworksManager::SetBannerOverlayActive(bool active) {
    if (!_bannerOverlay) {
        // Hiding an overlay that was not created needs no object, so it is made at the first
        // request to show it.
        if (!active) return;
        engine::SceneObject* o = gameObject()->scene()->CreateObject("BannerOverlay", gameObject());
        o->AddComponent<BannerOverlay>()->SetManager(this);
        _bannerOverlay = o;
    }
    _bannerOverlay->SetActive(active);
}

void AdNetworksManager::SetBannerOverlay(bool isBannerShowing) {
    // Does nothing when the overlay feature is off, so callers can report the banner's state
    // without testing that switch.
    if (isShowBannerOverlay) SetBannerOverlayActive(isBannerShowing);
}

// ---- interstitials ---------------------------------------------------------------------

void AdNetworksManager::ShowInterstitial(const std::string& name) {
    ShowInterstitialInternal(nullptr, name, false);
}

void AdNetworksManager::ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) {
    ShowInterstitialInternal(std::move(onAdClosed), identifier, false);
}

// Loads the unit's timings and ad-break flag into the popup. Interstitials and rewarded videos
// share one popup, so this runs before Show; otherwise the values of the previous unit would
// remain. A null unit or one that is not an AdUnitDelayed fails the cast and changes nothing.
void AdNetworksManager::PrepareSpinner(const AdUnit* unit) {
    auto* popup = spinner();
    auto* delayed = dynamic_cast<const AdUnitDelayed*>(unit);
    if (!popup || !delayed) return;
    popup->isAdsBreak = delayed->isShowAdBreakPopup();
    popup->SetTimings(delayed->adsBreakingTimingsCurrent());
}

// Shared path of the interstitial calls. On each early return onAdClosed is dropped without being
// called, so a caller must not rely on it to continue its own flow.
void AdNetworksManager::ShowInterstitialInternal(std::function<void()> onAdClosed,
                                                 const std::string& identifier, bool isForced) {
    Log("Show Interstitial ...");
    if (!AdsEnabled()) {
        Log("NoAds");
        return;
    }
    if (!IsInitialized) {
        // The request itself is not kept: this may restart initialisation, but the caller has to
        // ask again later.
        _CheckForceInit();
        Log("Not initialized!");
        return;
    }
    // Two full-screen ads must not overlap, and the rewarded video already on screen wins.
    if (IsShowingRewardedVideo()) {
        Log("Not showing interstitial! (Rewarded is showing now!)");
        return;
    }
    if (!_adsSettingsToUse) return;
    MaxAdsInterstitialAdUnit* unit = _adsSettingsToUse->_interstitialUnits.GetAdUnit(identifier);
    PrepareSpinner(unit);
    unit->Show(std::move(onAdClosed), isForced, false);
}

bool AdNetworksManager::IsInterstitialLoaded(const std::string& identifier) {
    if (!IsInitialized || !_adsSettingsToUse) return false;
    AdUnit* unit = _adsSettingsToUse->_interstitialUnits.GetAdUnit(identifier);
    // The debug flag makes a loaded unit count as not ready, as in ShowRewardedVideo.
    return !unit->isNotReadyDebug && unit->storedStatus() == AdUnit::LoadStatus::loaded;
}

bool AdNetworksManager::IsShowingInterstitial() {
    return IsInitialized && _adsSettingsToUse && _adsSettingsToUse->_interstitialUnits.isShowing();
}

// ---- rewarded videos -------------------------------------------------------------------

void AdNetworksManager::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                          const std::string& identifier, bool isForced, const std::string&,
                                          std::function<void()> onShowingError) {
    Log("Show RewardedVideo...");
    // The AdsEnabled switch is not consulted on this path, so turning ads off stops interstitials
    // here but not rewarded videos.
    if (!IsInitialized || !_adsSettingsToUse) {
        _CheckForceInit();
    } else {
        MaxAdsRewardedAdUnit* unit = _adsSettingsToUse->_rewardedVideoUnits.GetAdUnit(identifier);
        PrepareSpinner(unit);
        if (unit->storedStatus() == AdUnit::LoadStatus::loaded && !unit->isNotReadyDebug) {
            // Set before Show so that an error raised during the call already finds its callback.
            unit->SetOnErrorCallback(std::move(onShowingError));
            unit->Show(std::move(onRewardVideoWatched), isForced);
            return;
        }
    }
    // Reached when the ads are not initialised or the unit is not loaded. Neither callback is
    // called in these cases; the player sees the message instead.
    ShowPopupAdsNotReady();
}

void AdNetworksManager::ShowPopupAdsNotReady() {
    // The popup controller is optional; without one the message is skipped.
    if (auto* popups = _popups.Get()) popups->ShowMessage("", MESSAGE_ADS_NOT_READY, "Ok", nullptr, nullptr);
}

bool AdNetworksManager::RewardedVideoLoaded(const std::string& name) {
    if (IsInitialized && _adsSettingsToUse)
        return _adsSettingsToUse->_rewardedVideoUnits.GetAdUnit(name)->IsLoaded();
    // Asking has a side effect: before initialisation the query may repeat the last Initialize and
    // then answers false.
    _CheckForceInit();
    return false;
}

bool AdNetworksManager::IsRewardedVideoReady(const std::string& identifier) {
    return RewardedVideoLoaded(identifier);
}

bool AdNetworksManager::IsShowingRewardedVideo() {
    return _adsSettingsToUse && _adsSettingsToUse->_rewardedVideoUnits.isShowing();
}

BannerAdUnit* AdNetworksManager::GetBanner(const std::string& name) {
    // Unlike the interstitial and rewarded getters below, this one does not try to force
    // initialisation.
    if (!IsInitialized || !_adsSettingsToUse) return nullptr;
    return _adsSettingsToUse->_bannerUnits.GetAdUnit(name);
}

InterstitialAdUnit* AdNetworksManager::GetInterstitial(const std::string& name) {
    // Null means "not started yet", so callers must test the result even for a name they know
    // exists.
    if (!IsInitialized || !_adsSettingsToUse) {
        _CheckForceInit();
        return nullptr;
    }
    return _adsSettingsToUse->_interstitialUnits.GetAdUnit(name);
}

RewardedAdUnit* AdNetworksManager::GetRewardedVideo(const std::string& name) {
    if (!IsInitialized || !_adsSettingsToUse) {
        Log("GetRewardedVideo NOT INITED");
        _CheckForceInit();
        return nullptr;
    }
    return _adsSettingsToUse->_rewardedVideoUnits.GetAdUnit(name);
}

// ---- handed over ------------------------------------------------------------------------

engine::PrefsStore& AdNetworksManager::prefs() const {
    // AwakeSingleton fills _prefs at the latest, so before that a store is there only if the
    // builder handed one over.
    return core::Handed(_prefs, "AdNetworksManager", "preference store");
}

void AdNetworksManager::SetSpinner(LoadingScreenPopup* spinner) {
    _spinner = engine::Ref<LoadingScreenPopup>(spinner);
}

LoadingScreenPopup* AdNetworksManager::spinner() const {
    return _spinner.Get();
}

void AdNetworksManager::SetPopups(MobileNativePopupsController* popups) {
    _popups = engine::Ref<MobileNativePopupsController>(popups);
}

// ---- switches and checks ---------------------------------------------------------------

bool AdNetworksManager::AdsEnabled() const {
    // A missing key counts as 1, so ads are on until switched off; a stored value other than 1
    // means off.
    return prefs().GetInt(adsEnabledPlayerPrefString, 1) == 1;
}

void AdNetworksManager::SetAdsEnabled(bool enabled) {
    auto& store = prefs();
    store.SetInt(adsEnabledPlayerPrefString, enabled ? 1 : 0);
    // Saved at once, so the choice does not depend on a later save.
    store.Save();
}

void AdNetworksManager::DisableAds() {
    SetAdsEnabled(false);
}

void IAdnetworksManager::DisableAds() {
    // Goes to the singleton, not to Current(), so a manager set through SetCurrent is not the one
    // switched.
    if (auto* manager = AdNetworksManager::instance()) manager->DisableAds();
}

bool IAdnetworksManager::AdsEnabled() {
    // Works without a manager by reading the process's store directly, with the same default of 1.
    if (auto* manager = AdNetworksManager::instanceIfAny()) return manager->AdsEnabled();
    return engine::PrefsStore::Current().GetInt(AdNetworksManager::ADS_ENABLED_KEY, 1) == 1;
}

void AdNetworksManager::AddAdsAllowChecker(BoolDelegate act) {
    // Empty delegates are dropped here because IsAdsAllowed calls the entries without testing
    // them.
    if (act) _isAdsAllowed.push_back(std::move(act));
}

bool AdNetworksManager::IsAdsAllowed() const {
    bool allowed = true;
    for (const auto& checker : _isAdsAllowed)
        allowed = checker();
    return allowed;
}

void AdNetworksManager::SetBlockLoading(bool value) {
    // The value is kept even when no record is in use; a record in use gets it at once.
    _isNotReadyDebug = value;
    if (_adsSettingsToUse) _adsSettingsToUse->SetNotReadyDebug(value);
}

void AdNetworksManager::TriggerPauseForAds() {
    Log("Trigger paause for ads");
    // The count decides whether the second log line appears, which shows if there was a listener
    // to pause.
    if (onPauseForAds.Count() > 0) {
        Log("Triggered paause for ads OK");
        onPauseForAds.Invoke();
    }
}

float AdNetworksManager::secondsAfterInit() const {
    // Game time, restarted whenever a record's units start: with a start at 12.0 and a clock of
    // 12.4 the result is 0.4.
    return engine::Time::time() - _initTime;
}
