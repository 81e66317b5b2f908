#pragma once
// The interstitial unit on the mediation SDK. Main thread only.
#include "ads/InterstitialAdUnit.h"
#include "ads/MaxSubscriptions.h"

namespace AdNetworks {

class MaxAdsInterstitialAdUnit : public InterstitialAdUnit {
  public:
    // Game-clock time of the last show or close.
    float tstamp = 0;

    using InterstitialAdUnit::Show;
    void Initialize(bool GDPRConsent, AdNetworksManager* caller) override;
    void Load() override;
    void _ShowAds() override;
    void _AdsNotShowedHandler() override;
    void Dispose() override;

  private:
    void OnHidden();
    MaxSubscriptions _events;
};

} // namespace AdNetworks
