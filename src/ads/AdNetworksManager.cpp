#include "ads/AdNetworksManager.h"

#include "engine/Log.h"

namespace {
void Log(const std::string& text) {
    engine::LogInfo("### [ADS]: " + text);
}
} // namespace

namespace {
IAdnetworksManager* g_currentManager = nullptr;
} // namespace

IAdnetworksManager* IAdnetworksManager::Current() {
    if (g_currentManager) return g_currentManager;
    return AdNetworksManager::instance();
}

void IAdnetworksManager::SetCurrent(IAdnetworksManager* manager) {
    g_currentManager = manager;
}

void AdNetworksManager::HideBanner() {
    Log("Hide Banner (no ads yet)");
}

void AdNetworksManager::ShowBanner(const std::string& name, const std::string& placement, bool) {
    Log("Show Banner (s) " + name + " " + placement + " (no ads yet)");
}

void AdNetworksManager::ShowInterstitial(const std::string& name) {
    Log("Show Interstitial " + name + " (no ads yet)");
}

void AdNetworksManager::ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) {
    ShowInterstitial(identifier);
    if (onAdClosed) onAdClosed();
}

void AdNetworksManager::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                          const std::string& identifier, bool, const std::string&,
                                          std::function<void()>) {
    Log("Show Rewarded " + identifier + " (no ads yet)");
    if (onRewardVideoWatched) onRewardVideoWatched(false);
}
