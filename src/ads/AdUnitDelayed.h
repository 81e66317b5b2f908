#pragma once
// The spinner variant of a unit: a show request runs the spinner popup first (with
// the ad-break countdown when configured), which then shows the ad or gives up.
// Interstitials and rewarded videos are such units. Main thread only.
#include "ads/AdUnit.h"
#include "ads/LoadingScreenPopup.h"

namespace AdNetworks {

class AdUnitDelayed : public AdUnit {
  public:
    bool _isShowAdsBreakPopup = false;
    bool _isAdsBreakCustomTimings = false;
    AdsLoadingScreenTimings _adsBreakTimings;

    bool isShowAdBreakPopup() const { return _isShowAdsBreakPopup; }
    // The custom timings, or nullptr.
    const AdsLoadingScreenTimings* adsBreakingTimingsCurrent() const {
        return _isAdsBreakCustomTimings ? &_adsBreakTimings : nullptr;
    }

    using AdUnit::Show;
    void Initialize(bool GDPRConsent, AdNetworksManager* caller) override;
    void Show(bool isForced) override;
    void _OnClosed() override;
};

} // namespace AdNetworks
