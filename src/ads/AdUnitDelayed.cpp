/*
 * A show request goes to the spinner popup with two guarded callbacks, one to show the ad and one
 * to give up; without a popup the base class handles it.
 */
#include "ads/AdUnitDelayed.h"

#include "ads/AdsIntervals.h"

namespace AdNetworks {

void AdUnitDelayed::Initialize(bool GDPRConsent, AdNetworksManager* caller) {
    AdUnit::Initialize(GDPRConsent, caller);
}

void AdUnitDelayed::Show(bool isForced) {
    LoadingScreenPopup* popup = spinner();
    if (!popup) {
        AdUnit::Show(isForced);
        return;
    }
    if (isForced || IsLoaded()) {
        Log("Show with spinner...");
        // Guarded drops the callback if the unit was disposed or initialised again while the
        // spinner ran.
        auto onShow = Guarded([](AdUnit& u) {
            u.Log("SHOW AFTER spinner");
            u.SetLoadStatus(LoadStatus::showing);
            u._ShowAds();
        });
        auto onFail = Guarded([](AdUnit& u) {
            u.Log("Can't show AFTER spinner");
            u._AdsNotShowedHandler();
        });
        popup->Show(shared_from_this(), std::move(onShow), std::move(onFail));
        return;
    }
    Log("Can't show with spinner (not loaded)");
    _AdsNotShowedHandler();
}

void AdUnitDelayed::_OnClosed() {
    Log("_Closed! (add cooldown) HideSpinner");
    if (auto* popup = spinner()) popup->Hide();
    // Stamped before the base handling, which therefore already sees the interval restarted.
    AdsIntervals::OnAdsWatch();
    AdUnit::_OnClosed();
}

} // namespace AdNetworks
