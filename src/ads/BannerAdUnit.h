#pragma once
// A banner unit: shown and hidden on request; its overlay strip is switched on when
// it is handed to the SDK. Main thread only.
#include "ads/AdUnit.h"

namespace AdNetworks {

class BannerAdUnit : public AdUnit {
  public:
    enum class Position { Top = 0, Bottom = 1 };
    Position adPosition = Position::Bottom;
    bool isShowOnLoad = false;

    using AdUnit::Show;
    void Initialize(bool GDPRConsent, AdNetworksManager* caller) override;
    void _ShowAds() override;
    virtual void Hide();
};

} // namespace AdNetworks
