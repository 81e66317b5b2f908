#pragma once
// The ads manager. Until the ad mediation layer is built it has no ads: no video is
// ever loaded, and show requests are logged and otherwise ignored (a rewarded-video
// request answers "not rewarded" at once). Persistent singleton; main thread only.
#include "ads/IAdnetworksManager.h"
#include "core/SingletonMono.h"

class AdNetworksManager : public SingletonMono<AdNetworksManager>, public IAdnetworksManager {
  public:
    engine::SceneObject* GameObject() const override { return gameObject(); }
    void HideBanner() override;
    void ShowBanner(const std::string& name, const std::string& placement, bool isForced) override;
    void ShowInterstitial(const std::string& name) override;
    void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override;
    void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier,
                           bool isForced, const std::string& placement,
                           std::function<void()> onShowingError) override;
    bool IsInterstitialLoaded(const std::string&) override { return false; }
    bool IsRewardedVideoReady(const std::string&) override { return false; }
    bool RewardedVideoLoaded(const std::string&) override { return false; }
};
