#pragma once
// An interstitial unit: its show request obeys the unit's interval rule; the close
// is handled on the main thread through the dispatcher. A unit without identifier
// hands its show (already allowed by its own rule) to the default interstitial.
#include "ads/AdUnitDelayed.h"
#include "ads/IntervalsSettings.h"

namespace AdNetworks {

class InterstitialAdUnit : public AdUnitDelayed {
  public:
    IntervalsSettings intervals;

    using AdUnitDelayed::Show;
    void Initialize(bool GDPRConsent, AdNetworksManager* caller) override;
    void Show() override;
    void Show(bool isForced) override;
    virtual void Show(std::function<void()> onClosed, bool isForced, bool isSkipTimeCheck);
    void Show(std::function<void()> onClosed) { Show(std::move(onClosed), false, false); }
    void _OnClosed() override;
    void _OnAdsShowTrigger() override;

    bool IsShowAllowed() { return intervals.isAdsAllowed(); }
    float GetDelayCurrent() { return intervals.DelayCurrent(); }
    bool IsReady() { return IsLoaded() && IsShowAllowed(); }

  protected:
    std::function<void()> _onClosedCurrent;
    bool _isSkipTimeCheck = false;
};

} // namespace AdNetworks
