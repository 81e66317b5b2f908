#pragma once
// The game's only way to ads. A name or identifier selects an ad unit: "" the
// default unit of the type. Main thread only; callbacks arrive on the main thread.
#include <functional>
#include <string>

namespace engine {
class SceneObject;
}
namespace AdNetworks {
class BannerAdUnit;
class InterstitialAdUnit;
class RewardedAdUnit;
} // namespace AdNetworks

class IAdnetworksManager {
  public:
    virtual ~IAdnetworksManager() = default;

    // The manager the game talks to: the one set by SetCurrent, else the shell's ads
    // manager (found or created). The caller does not own the result.
    static IAdnetworksManager* Current();
    // Replaces the manager Current returns (a wrapping manager, or a test's); nullptr
    // goes back to the shell's. The caller keeps it alive while it is current.
    static void SetCurrent(IAdnetworksManager* manager);
    // The height in screen pixels of the banner strip on the current screen.
    static float BannerHeight();
    // Interstitials off for good (the no-ads purchase; stored at once). Banners and
    // rewarded videos go on.
    static void DisableAds();
    // False once interstitials were switched off (read from the store, so it holds
    // after a restart).
    static bool AdsEnabled();

    // The implementer's scene object, or nullptr.
    virtual engine::SceneObject* GameObject() const = 0;
    virtual void HideBanner() = 0;
    virtual void ShowBanner(const std::string& name, const std::string& placement, bool isForced) = 0;
    // Shows an interstitial when the ad rules allow; the caller does not wait for it.
    virtual void ShowInterstitial(const std::string& name) = 0;
    virtual void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) = 0;
    // onRewardVideoWatched receives true when the reward was earned.
    virtual void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                   const std::string& identifier, bool isForced, const std::string& placement,
                                   std::function<void()> onShowingError) = 0;
    virtual bool IsInterstitialLoaded(const std::string& name) = 0;
    virtual bool IsRewardedVideoReady(const std::string& name) = 0;
    // True when a rewarded video could be shown now.
    virtual bool RewardedVideoLoaded(const std::string& name) = 0;
    // The unit a name selects, or nullptr (not initialised, or no ad units behind it).
    virtual AdNetworks::BannerAdUnit* GetBanner(const std::string&) { return nullptr; }
    virtual AdNetworks::InterstitialAdUnit* GetInterstitial(const std::string&) { return nullptr; }
    virtual AdNetworks::RewardedAdUnit* GetRewardedVideo(const std::string&) { return nullptr; }
};
