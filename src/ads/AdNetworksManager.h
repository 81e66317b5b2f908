#pragma once
// The ads manager: starts the mediation SDK, owns the settings record in use with its
// ad units, initialises the units once the SDK is ready, and offers the game its ad
// operations (IAdnetworksManager). The game reaches it only through
// IAdnetworksManager::Current().
// Persistent singleton; main thread only. SDK events reach it through the
// main-thread dispatcher on its own object.
#include "ads/AdNetworksHelper.h"
#include "ads/IAdnetworksInitializer.h"
#include "ads/IAdnetworksManager.h"
#include "core/AdEvent.h"
#include "core/SingletonMono.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class PrefsStore;
}
class LoadingScreenPopup;
class MobileNativePopupsController;

namespace AdNetworks {
class AdsSettings;
class AdUnit;
class BannerAdUnit;
class InterstitialAdUnit;
class RewardedAdUnit;
class MaxAdsBannerUnit;
class MaxAdsInterstitialAdUnit;
class MaxAdsRewardedAdUnit;
} // namespace AdNetworks

class AdNetworksManager : public SingletonMono<AdNetworksManager>,
                          public IAdnetworksManager,
                          public IAdnetworksInitializer {
  public:
    using BoolDelegate = std::function<bool()>;
    static constexpr const char* ADS_ENABLED_KEY = "ALLINONE_ADS_ENABLED";
    static constexpr const char* MESSAGE_ADS_NOT_READY = "Ads are not ready. Please wait and try again.";
    static constexpr const char* LOG_PREFIX = "### [ADS]: ";
    // Game seconds between two attempts of an Initialize waiting for the SDK.
    static constexpr float INIT_RETRY_SECONDS = 0.3f;
    // Real seconds between the SDK's initialised event and the units' start.
    static constexpr float UNITS_START_SECONDS = 0.1f;

    // ---- configured (the ads layer builder sets these from data/ads.json) ----
    std::string googleAppId;
    std::string maxSdkKey; // a build setting; never logged
    std::shared_ptr<AdNetworks::AdsSettings> settingsDefault;
    bool autoInitialize = true;
    std::string adsEnabledPlayerPrefString = ADS_ENABLED_KEY;
    bool isShowBannerOverlay = true;
    bool isShowBannerOverlayAlways = true;
    bool _isLog = true;
    bool isMaxDebugging = false;
    bool _isNotReadyDebug = false;

    // ---- handed over (the ads layer builder and the shell's composition) ----
    // The preference store of the ads switch and of the units' counters (a manager
    // made on demand, without one, takes the process's store when it wakes).
    void SetPrefs(engine::PrefsStore& prefs) { _prefs = &prefs; }
    engine::PrefsStore& prefs() const;
    // The spinner shown before a full-screen ad; the manager works without one.
    void SetSpinner(LoadingScreenPopup* spinner);
    LoadingScreenPopup* spinner() const;
    // The system popups that say when no ad is ready; without them nothing is said.
    void SetPopups(MobileNativePopupsController* popups);

    // Raised before a full-screen ad is shown.
    AdNetworks::AdEvent<> onPauseForAds;

    // The game reaches the manager through IAdnetworksManager::Current(): the one
    // wrapping manager registered with SetCurrent (a second, different one is refused
    // and logged; nullptr forgets it, test support), else this singleton.
    static void Log(const std::string& msg);

    // ---- IAdnetworksManager ----
    engine::SceneObject* GameObject() const override { return gameObject(); }
    void HideBanner() override;
    void ShowBanner(const std::string& name, const std::string& placement, bool isForced) override;
    void ShowInterstitial(const std::string& name) override;
    void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override;
    void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier,
                           bool isForced, const std::string& placement,
                           std::function<void()> onShowingError) override;
    bool IsInterstitialLoaded(const std::string& identifier) override;
    bool IsRewardedVideoReady(const std::string& identifier) override;
    bool RewardedVideoLoaded(const std::string& name) override;
    AdNetworks::BannerAdUnit* GetBanner(const std::string& name) override;
    AdNetworks::InterstitialAdUnit* GetInterstitial(const std::string& name) override;
    AdNetworks::RewardedAdUnit* GetRewardedVideo(const std::string& name) override;

    // ---- IAdnetworksInitializer ----
    void Initialize(bool GDPRConsent) override;
    void Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings, bool GDPRConsent) override;

    // Starts the SDK (three frames from now); the consent component calls it.
    void InitializeMaxSdk();
    // Takes the record out of use (its units are disposed); IsInitialized stays.
    void Reset();

    bool isInitialized() const { return IsInitialized; }
    const std::shared_ptr<AdNetworks::AdsSettings>& adUnitsCurrent() const { return _adsSettingsToUse; }
    const std::shared_ptr<AdNetworks::AdsSettings>& SettingsDefault() const { return settingsDefault; }
    AdNetworks::BannerAdUnit* banner() { return GetBanner(""); }
    AdNetworks::InterstitialAdUnit* interstitial() { return GetInterstitial(""); }
    AdNetworks::RewardedAdUnit* rewardedVideo() { return GetRewardedVideo(""); }
    bool IsBannerShowing();
    bool IsShowingInterstitial();
    bool IsShowingRewardedVideo();
    void ShowInterstitial() { ShowInterstitialInternal(nullptr, "", false); }
    void ShowInterstitial(std::function<void()> onAdClosed) {
        ShowInterstitialInternal(std::move(onAdClosed), "", false);
    }
    void ShowInterstitial(bool isForced, const std::string& identifier) {
        ShowInterstitialInternal(nullptr, identifier, isForced);
    }
    void ShowInterstitial(bool isForced, std::function<void()> onAdClosed) {
        ShowInterstitialInternal(std::move(onAdClosed), "", isForced);
    }
    void ShowPopupAdsNotReady();

    // Interstitials on (1, the default) or off (0), kept in the preference store.
    bool AdsEnabled() const;
    void SetAdsEnabled(bool enabled);
    // Interstitials off for good (the no-ads purchase); banners and videos go on.
    void DisableAds();
    void AddAdsAllowChecker(BoolDelegate act);
    bool IsAdsAllowed() const;
    bool isBlockLoading() const { return _isNotReadyDebug; }
    void SetBlockLoading(bool value);

    // The banner overlay: created on first switch-on as a child of this object.
    bool BannerOverlayActive() const;
    void SetBannerOverlayActive(bool active);
    void SetBannerOverlay(bool isBannerShowing);
    bool IsShowBannerOverlayAlways() const { return isShowBannerOverlayAlways; }

    void TriggerPauseForAds();
    float secondsAfterInit() const;
    AdNetworksHelper& helper() { return _helper; }
    bool isLog() const { return _isLog; }
    bool isInitAllowed() const { return _isInitAllowed; }
    bool isWaitInit() const { return _isWaitInit; }

    void AwakeSingleton() override;
    void OnStart() override;
    void OnDestroy() override;

    // Test support: forgets Current, the log switch and the registered instance.
    static void ResetStatics();

  private:
    void ShowInterstitialInternal(std::function<void()> onAdClosed, const std::string& identifier,
                                  bool isForced);
    void _CheckForceInit();
    void OnMaxSdkInitialized(const std::string& consentDialogState);
    void StartUnitsSoon();
    void PrepareSpinner(const AdNetworks::AdUnit* unit);
    engine::Task MaxSdkStartup();
    engine::Task WaitInitThenShowBanner(std::string name, std::string placement, bool isForced);
    engine::Task SetConsentNextFrame();

    std::shared_ptr<AdNetworks::AdsSettings> _adsSettingsToUse;
    bool IsInitialized = false;
    AdNetworksHelper _helper{this};
    engine::PrefsStore* _prefs = nullptr;
    engine::Ref<LoadingScreenPopup> _spinner;
    engine::Ref<MobileNativePopupsController> _popups;
    engine::Ref<engine::SceneObject> _bannerOverlay;
    std::vector<BoolDelegate> _isAdsAllowed;
    bool _gdprConcent = false;
    bool _isInitAllowed = false;
    bool _isWaitInit = false;
    bool _isMaxInitSubscribed = false;
    std::uint64_t _maxInitHandle = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    float _initTime = 0;
    int _stateHandle = 0;

    static inline bool _isLogging = false;
};
