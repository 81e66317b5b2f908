#pragma once
// Daily show caps in front of the ads manager: counts every displayed interstitial and
// rewarded video and every loaded banner per SDK ad unit identifier, refuses shows and
// readiness once a unit's count reached its cap (remote value "adShowCap_" + id,
// 999999 when none), and forwards everything else.
//
// Counters live in the general preference wrapper ("cnt_" + four characters of the
// identifier, see GetSaveIdentifier), their keys in "adnmc_keys", the time of the last
// wipe in "adnmc_time". A reset check wipes them when the UTC calendar date is later
// than the last wipe's (a clock set back wipes nothing until it has passed that date
// again; docs/clock.md); it runs at start,
// every 120 s of game time and before every interstitial or rewarded request or
// readiness query. The first reset check of an installation stores the current time,
// so the daily reset starts from there.
// Persistent singleton; main thread only (SDK events are handed over through the
// ads layer's main-thread dispatcher).
#include "ads/AdnetworksManagerExpansionBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AdNetworks {
class InterstitialAdUnit;
}

class AdNetworksManagerCap : public AdnetworksManagerExpansionBase<AdNetworksManagerCap> {
  public:
    static constexpr int CAP_DEFAULT = 999999;
    static constexpr float TIME_CHECK_RESET = 120.0f;
    static constexpr int BANNER_CAP_FIXED = 999;
    static constexpr float BANNER_RETRY_SECONDS = 3.0f;
    static constexpr const char* KEY_KEYSCACHELIST = "adnmc_keys";
    static constexpr const char* KEY_TIME = "adnmc_time";
    static constexpr const char* REMOTE_CAP_PREFIX = "adShowCap_";
    static constexpr const char* LOG_PREFIX = "###ADSCOUNTER ";

    // Releasing the space key makes the next reset check wipe (a tester's shortcut;
    // configured, off in the shipped data so that a desktop player cannot reset caps).
    bool isWipeKeyEnabled = false;

    // "cnt_unknown" for identifiers shorter than 2 characters, else "cnt_" + first,
    // second, last and second-to-last character.
    static std::string GetSaveIdentifier(const std::string& id);
    // The remote cap of `id`.
    static int GetCapCount(const std::string& id);
    // The stored count of `id` (0 when none).
    static int GetCount(const std::string& id);

    void ShowBanner(const std::string& identifier, const std::string& placement, bool isForced) override;
    void ShowInterstitial(const std::string& identifier) override;
    void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) override;
    void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier,
                           bool isForced, const std::string& placement,
                           std::function<void()> onShowingError) override;
    bool IsInterstitialLoaded(const std::string& identifier) override;
    bool IsRewardedVideoReady(const std::string& identifier) override;
    bool RewardedVideoLoaded(const std::string& name) override;

    // Wipes the counters when the UTC date is later than the last wipe's.
    void CheckReset();
    // Adds one to the counter of `id`; the new count.
    int IncrementShowCounter(const std::string& id);
    void OnBannerLoaded(const std::string& id);
    void OnInterShowed(const std::string& id);
    void OnRewardedShowed(const std::string& id);

    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

  protected:
    std::string TypeTargetManager() const override { return "AdNetworksManager"; }

  private:
    bool ManagerInitialized();
    std::string ShownIdentifier(AdNetworks::InterstitialAdUnit* unit);
    void Wipe();
    void LoadKeys();
    void Log(const std::string& msg) const;
    // For the checks that run every frame: the line is written when it differs from
    // the last one of the same `kind`.
    void LogChanged(const char* kind, const std::string& msg);

    float timer = 0;
    std::optional<std::vector<std::string>> _keysCache;
    std::vector<std::uint64_t> _handles;
    std::map<std::string, std::string> _lastChanged;
};
