#pragma once
// A button that switches interstitial advertising off for good; no payment is
// involved. Its own button's click is bound on creation. Its "Title" and "Subtitle"
// labels show whether the switch is off already (as stored: also after a restart).
// Main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts::GUIScripts {

class NoAdsButton : public engine::ComponentT<NoAdsButton> {
  public:
    // The ads switch under this preference key (no prefix); 1 means ads are on.
    static constexpr const char* ADS_ENABLED_KEY = "ALLINONE_ADS_ENABLED";

    static constexpr const char* OFFER_TITLE = "NO ADS";
    static constexpr const char* OFFER_SUBTITLE = "TURN ADS OFF";
    static constexpr const char* BOUGHT_TITLE = "NO ADS \xE2\x9C\x93";
    static constexpr const char* BOUGHT_SUBTITLE = "ADS ARE OFF";

    // Turns the ads switch off.
    void BuyNoAds();
    // Shows on the labels whether the switch is off.
    void ShowState();

    void OnCreate() override;
    void OnEnable() override;
};

} // namespace Zentrix::Scripts::GUIScripts
