#pragma once
// Expansion managers: a manager that implements IAdnetworksManager in front of another
// one (the ads manager, normally) and forwards what it does not change.
//
// AdNetworkSelectorExtensionBase<T> finds the manager to wrap (AdNetworkSelectorBase).
// AdnetworksManagerExpansionBase<T> forwards every operation
// unchanged and, with `isMainAdsController`, registers itself as the manager the game
// talks to (IAdnetworksManager::SetCurrent; a second registration is refused there).
// Persistent singletons; main thread only.
#include "ads/AdNetworkSelectorBase.h"

#include <string>

template <class T> using AdNetworkSelectorExtensionBase = AdNetworkSelectorBase<T, IAdnetworksManager>;

template <class T>
class AdnetworksManagerExpansionBase : public AdNetworkSelectorExtensionBase<T>, public IAdnetworksManager {
  public:
    bool isMainAdsController = false;
    bool isLog = true;

    void AwakeSingleton() override {
        AdNetworkSelectorExtensionBase<T>::AwakeSingleton();
        if (isMainAdsController) IAdnetworksManager::SetCurrent(this);
    }
    void OnDestroy() override {
        if (this == AdNetworkSelectorExtensionBase<T>::instanceIfAny() && isMainAdsController &&
            IAdnetworksManager::Current() == this)
            IAdnetworksManager::SetCurrent(nullptr);
        AdNetworkSelectorExtensionBase<T>::OnDestroy();
    }

    engine::SceneObject* GameObject() const override { return this->gameObject(); }
    void HideBanner() override { this->ad()->HideBanner(); }
    void ShowBanner(const std::string& name, const std::string& placement, bool isForced) override {
        this->ad()->ShowBanner(name, placement, isForced);
    }
    void ShowInterstitial(const std::string& name) override { this->ad()->ShowInterstitial(name); }
    void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override {
        this->ad()->ShowInterstitial(std::move(onAdClosed), identifier);
    }
    void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier,
                           bool isForced, const std::string& placement,
                           std::function<void()> onShowingError) override {
        this->ad()->ShowRewardedVideo(std::move(onRewardVideoWatched), identifier, isForced, placement,
                                      std::move(onShowingError));
    }
    bool IsInterstitialLoaded(const std::string& name) override {
        return this->ad()->IsInterstitialLoaded(name);
    }
    bool IsRewardedVideoReady(const std::string& name) override {
        return this->ad()->IsRewardedVideoReady(name);
    }
    bool RewardedVideoLoaded(const std::string& name) override {
        return this->ad()->RewardedVideoLoaded(name);
    }
    AdNetworks::BannerAdUnit* GetBanner(const std::string& name) override {
        return this->ad()->GetBanner(name);
    }
    AdNetworks::InterstitialAdUnit* GetInterstitial(const std::string& name) override {
        return this->ad()->GetInterstitial(name);
    }
    AdNetworks::RewardedAdUnit* GetRewardedVideo(const std::string& name) override {
        return this->ad()->GetRewardedVideo(name);
    }
};
