#pragma once
// The rewarded-video unit on the mediation SDK. The result of a show is true exactly
// when a reward event for this unit came after its display event and before its
// hidden event. Main thread only.
#include "ads/MaxSubscriptions.h"
#include "ads/RewardedAdUnit.h"

namespace AdNetworks {

class MaxAdsRewardedAdUnit : public RewardedAdUnit {
  public:
    using RewardedAdUnit::Show;
    void Initialize(bool GDPRConsent, AdNetworksManager* caller) override;
    void Load() override;
    void Show(std::function<void(bool)> onRewardVideoWatched, bool isForced) override;
    void _ShowAds() override;
    void _AdsNotShowedHandler() override;
    void Dispose() override;

  private:
    void OnDisplayFailed(int code);
    void OnHidden();
    bool _isDisplayed = false; // the display event of the current show came
    MaxSubscriptions _events;
};

} // namespace AdNetworks
