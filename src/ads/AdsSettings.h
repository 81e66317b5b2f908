#pragma once
// One configuration of ad units (a settings record): the banner, interstitial and
// rewarded-video lists. The record is data (data/ads.json, read by the program's
// ads layer builder). Main thread only.
#include "ads/AdUnits.h"

namespace AdNetworks {

class AdsSettings {
  public:
    AdUnitsBanners _bannerUnits;
    AdUnitsInterstitials _interstitialUnits;
    AdUnitsRewardeds _rewardedVideoUnits;

    AdUnitsBanners& bannerUnits() { return _bannerUnits; }
    AdUnitsInterstitials& interstitialUnits() { return _interstitialUnits; }
    AdUnitsRewardeds& rewardedVideoUnits() { return _rewardedVideoUnits; }

    // Banners, then interstitials, then rewarded videos; in each list the default
    // unit first, then the custom units in order.
    void Initialize(bool GDPRConcent, AdNetworksManager* caller);
    void Dispose();
    bool isNotReadyDebug() const { return _isDebug; }
    void SetNotReadyDebug(bool value);
    // Every unit of the record, in initialisation order.
    std::vector<AdUnit*> AllUnits();

    bool _isDebug = false;
};

} // namespace AdNetworks
