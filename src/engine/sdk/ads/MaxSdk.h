#pragma once
// The ad mediation SDK as the ads layer sees it: initialisation, the user's consent
// flag, the mediation debugger, and banner, interstitial and rewarded-video units
// addressed by their ad unit identifiers. MaxSdk() is the SDK in use (our stand-in,
// MaxSdkStandIn).
//
// Threads: requests are made on the main thread. Like the real SDK, every event is
// raised on the SDK's own thread; a subscriber hands it to the main thread before it
// touches any game state. Subscribing and unsubscribing are thread-safe, and an event
// raised while a subscriber leaves may still reach that subscriber once.
#include "engine/sdk/SdkEventList.h"

#include <functional>
#include <string>

namespace engine::sdk {

// The SDK's events (see SdkEventList).
template <class... Args> using MaxEvent = SdkEventList<Args...>;

enum class BannerPosition { TopCenter, BottomCenter };

// What the initialised event carries.
struct SdkConfiguration {
    // "doesNotApply", "applies" or "unknown" (only logged by the ads layer).
    std::string consentDialogState = "doesNotApply";
};

struct MaxReward {
    std::string label = "coins";
    int amount = 1;
};

// Error codes of load and display failures.
inline constexpr int ERROR_NO_FILL = 204;
inline constexpr int ERROR_NETWORK = -1009;
inline constexpr int ERROR_NOT_READY = -24;
inline constexpr int ERROR_DISPLAY = -23;

// The SDK's events; each ad event carries the SDK ad unit identifier.
struct MaxSdkCallbacks {
    MaxEvent<SdkConfiguration> OnSdkInitializedEvent;
    struct BannerEvents {
        MaxEvent<std::string> OnAdLoadedEvent;
        MaxEvent<std::string, int> OnAdLoadFailedEvent;
        MaxEvent<std::string> OnAdClickedEvent;
        MaxEvent<std::string> OnAdExpandedEvent;
        MaxEvent<std::string> OnAdCollapsedEvent;
    } Banner;
    struct InterstitialEvents {
        MaxEvent<std::string> OnAdLoadedEvent;
        MaxEvent<std::string, int> OnAdLoadFailedEvent;
        MaxEvent<std::string, int> OnAdDisplayFailedEvent;
        MaxEvent<std::string> OnAdDisplayedEvent;
        MaxEvent<std::string> OnAdClickedEvent;
        MaxEvent<std::string> OnAdHiddenEvent;
    } Interstitial;
    struct RewardedEvents {
        MaxEvent<std::string> OnAdLoadedEvent;
        MaxEvent<std::string, int> OnAdLoadFailedEvent;
        MaxEvent<std::string> OnAdDisplayedEvent;
        MaxEvent<std::string, int> OnAdDisplayFailedEvent;
        MaxEvent<std::string> OnAdHiddenEvent;
        MaxEvent<std::string> OnAdClickedEvent;
        MaxEvent<std::string, MaxReward> OnAdReceivedRewardEvent;
    } Rewarded;
};

class IMaxSdk {
  public:
    virtual ~IMaxSdk() = default;

    virtual bool IsInitialized() const = 0;
    // Starts the initialisation; OnSdkInitializedEvent follows (once per run).
    virtual void InitializeSdk() = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    // Opens the in-window list of ad units and their states.
    virtual void ShowMediationDebugger() = 0;

    // A created banner loads by itself (and refreshes) and reports it by its events.
    virtual void CreateBanner(const std::string& id, BannerPosition position) = 0;
    virtual void SetBannerWidth(const std::string& id, float widthDp) = 0;
    virtual void SetBannerPlacement(const std::string& id, const std::string& placement) = 0;
    virtual void ShowBanner(const std::string& id) = 0;
    virtual void HideBanner(const std::string& id) = 0;
    virtual void DestroyBanner(const std::string& id) = 0;

    virtual void LoadInterstitial(const std::string& id) = 0;
    virtual void ShowInterstitial(const std::string& id, const std::string& placement) = 0;
    virtual void LoadRewardedAd(const std::string& id) = 0;
    virtual void ShowRewardedAd(const std::string& id, const std::string& placement) = 0;

    virtual MaxSdkCallbacks& Callbacks() = 0;
};

// The SDK in use.
IMaxSdk& MaxSdk();

} // namespace engine::sdk
