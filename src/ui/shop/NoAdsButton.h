#pragma once
// A button that switches interstitial advertising off for good; no payment is
// involved. Its own button's click is bound on creation. Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts::GUIScripts {

class NoAdsButton : public engine::ComponentT<NoAdsButton> {
  public:
    // The ads switch under this preference key (no prefix); 1 means ads are on.
    static constexpr const char* ADS_ENABLED_KEY = "ALLINONE_ADS_ENABLED";

    // Turns the ads switch off.
    void BuyNoAds();

    void OnCreate() override;
};

} // namespace Zentrix::Scripts::GUIScripts
