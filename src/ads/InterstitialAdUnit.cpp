/*
 * Decides whether an interstitial may show and which unit shows it. The short Show forms funnel
 * into the three-argument one, which starts this unit or passes the request to the default unit;
 * _OnClosed later runs the stored callback and loads the next ad.
 */
#include "ads/InterstitialAdUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/AllInOneMainThreadDispatcher.h"

namespace AdNetworks {

void InterstitialAdUnit::Initialize(bool GDPRConsent, AdNetworksManager* owner) {
    _unitType = AdUnitType::interstitial;
    AdUnitDelayed::Initialize(GDPRConsent, owner);
}

void InterstitialAdUnit::Show() {
    Show(nullptr, false, false);
}

void InterstitialAdUnit::Show(bool isForced) {
    Show(nullptr, isForced, false);
}

void InterstitialAdUnit::Show(std::function<void()> onClosed, bool isForced, bool isSkipTimeCheck) {
    if (isSkipTimeCheck) {
        _isSkipTimeCheck = true;
    } else {
        const bool allowed = IsShowAllowed();
        onClosed = [onClosed = std::move(onClosed), this, weak = weak_from_this()] {
            // The callback can outlive the unit; then the interval state is left alone, but the
            // caller's callback still runs.
            if (!weak.expired()) intervals.SetAdsShowed();
            if (onClosed) onClosed();
        };
        _isSkipTimeCheck = false;
        if (!allowed) {
            Log("Showing NOT ALLOWED BY INTERVALS");
            return;
        }
    }
    if (isIdentifierValid()) {
        _onClosedCurrent = std::move(onClosed);
        AdUnitDelayed::Show(isForced);
        return;
    }
    Log("(default_identifier) intervals is OK - show default ads");
    auto* d = static_cast<InterstitialAdUnit*>(GetDefaultUnitSameType());
    // Passing true keeps the default unit's own rule from applying. Its show trigger then does not
    // count the ad; a callback wrapped above does so at close.
    if (d && d != this) d->Show(std::move(onClosed), isForced, true);
}

void InterstitialAdUnit::_OnAdsShowTrigger() {
    AdUnitDelayed::_OnAdsShowTrigger();
    if (!_isSkipTimeCheck) intervals.SetAdsShowed();
}

void InterstitialAdUnit::_OnClosed() {
    AllInOneMainThreadDispatcher::Enqueue(std::function<void()>(Guarded([](AdUnit& u) {
        auto& self = static_cast<InterstitialAdUnit&>(u);
        self.AdUnitDelayed::_OnClosed();
        // Taken out before the call, so a callback that shows again can store a new one without it
        // being cleared.
        auto closed = std::move(self._onClosedCurrent);
        self._onClosedCurrent = nullptr;
        if (closed) closed();
        self.Load();
    })));
}

} // namespace AdNetworks
