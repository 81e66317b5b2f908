#pragma once
// Expansion managers: a manager that implements IAdnetworksManager in front of another
// one (the ads manager, normally) and forwards what it does not change.
//
// AdNetworkSelectorExtensionBase<T> finds the manager to wrap: the configured
// `managerToUse` object, else the object of the first loaded component of the type
// named by `TypeTargetManager()`; `ad()` is that object's IAdnetworksManager, else the
// ads manager singleton. AdnetworksManagerExpansionBase<T> forwards every operation
// unchanged and, with `isMainAdsController`, registers itself as the manager the game
// talks to (IAdnetworksManager::SetCurrent; a second registration is refused there).
// Persistent singletons; main thread only.
#include "ads/AdNetworksHelper.h"
#include "ads/AdNetworksManager.h"
#include "ads/IAdnetworksManager.h"
#include "core/SingletonMono.h"
#include "engine/Log.h"
#include "engine/scene/Ref.h"

#include <string>

template <class T> class AdNetworkSelectorExtensionBase : public SingletonMono<T> {
  public:
    // The object of the manager to wrap (configured; found by type name when empty).
    engine::Ref<engine::SceneObject> managerToUse;

    // The wrapped manager.
    IAdnetworksManager* ad() {
        if (managerToUse) {
            if (!_managerToUse) {
                _managerToUse = FindManagerOn(managerToUse.Get());
                if (!_managerToUse)
                    engine::LogError("### YOU ASSIGNED WRONG IAdnetworksManager to " +
                                     this->gameObject()->name() + " !!!");
            }
            if (_managerToUse) return _managerToUse;
        }
        return AdNetworksManager::instance();
    }

    void AwakeSingleton() override {
        if (!managerToUse) managerToUse = AdNetworksHelper::FindGameObjectOfType(TypeTargetManager());
    }

  protected:
    // The type name of the manager to wrap when `managerToUse` is not configured.
    virtual std::string TypeTargetManager() const = 0;

  private:
    IAdnetworksManager* FindManagerOn(engine::SceneObject* object) {
        for (const auto& c : object->components())
            if (auto* m = dynamic_cast<IAdnetworksManager*>(c.get());
                m && m != dynamic_cast<IAdnetworksManager*>(this))
                return m;
        return nullptr;
    }
    IAdnetworksManager* _managerToUse = nullptr;
};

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
