/*
 * Links the interstitial's load, show and close steps to the mediation SDK. Load sets the status
 * and passes the request to the manager's helper; the SDK answers through the events subscribed in
 * Initialize, which call the base class's handlers. _ShowAds checks the permission once more,
 * pauses the game through the manager and hands over to the SDK. The hidden event then ends the
 * show through OnHidden and _OnClosed.
 */
#include "ads/MaxAdsInterstitialAdUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/Placements.h"
#include "engine/time/Time.h"

#include <sstream>

namespace AdNetworks {

using engine::sdk::MaxSdk;

void MaxAdsInterstitialAdUnit::Initialize(bool GDPRConsent, AdNetworksManager* owner) {
    _unitName = "interstitial";
    InterstitialAdUnit::Initialize(GDPRConsent, owner);
    if (!isIdentifierValid()) return;
    _events.Clear();
    // The subscriptions hold the unit weakly, so they do not extend its life. shared_from_this()
    // requires that a shared_ptr already owns the unit.
    std::weak_ptr<MaxAdsInterstitialAdUnit> weak =
        std::static_pointer_cast<MaxAdsInterstitialAdUnit>(shared_from_this());
    using U = MaxAdsInterstitialAdUnit;
    auto& sdk = MaxSdk().Callbacks();
    auto& e = sdk.Interstitial;
    // Wraps a handler so that it runs only for this unit's identifier and while the unit is
    // initialised; mineCode does the same for events with an error code, which it drops.
    auto mine = [](std::function<void(U&)> f) {
        return std::function<void(U&, const std::string&)>([f](U& u, const std::string& id) {
            if (IsForUnit(id, u.identifier) && u._isInitialized) f(u);
        });
    };
    auto mineCode = [](std::function<void(U&)> f) {
        return std::function<void(U&, const std::string&, const int&)>(
            [f](U& u, const std::string& id, const int&) {
                if (IsForUnit(id, u.identifier) && u._isInitialized) f(u);
            });
    };
    _events.Add<U, engine::sdk::SdkConfiguration>(sdk.OnSdkInitializedEvent, weak,
                                                  [](U& u, const engine::sdk::SdkConfiguration&) {
                                                      if (u._isInitialized) u.Load();
                                                  });
    _events.Add<U, std::string>(e.OnAdLoadedEvent, weak, mine([](U& u) { u.OnLoaded(); }));
    _events.Add<U, std::string, int>(e.OnAdLoadFailedEvent, weak,
                                     mineCode([](U& u) { u.OnLoadingFailed(); }));
    _events.Add<U, std::string, int>(e.OnAdDisplayFailedEvent, weak,
                                     mineCode([](U& u) { u.OnShowFailed(); }));
    _events.Add<U, std::string>(e.OnAdDisplayedEvent, weak, mine([](U&) {}));
    _events.Add<U, std::string>(e.OnAdClickedEvent, weak, mine([](U& u) { u.CountClick(); }));
    _events.Add<U, std::string>(e.OnAdHiddenEvent, weak, mine([](U& u) { u.OnHidden(); }));
}

void MaxAdsInterstitialAdUnit::Load() {
    if (!isCanLoad()) {
        RetryLoadAfter();
        return;
    }
    // Set before the SDK is asked, so that a quick answer is not overwritten by `loading`.
    SetLoadStatus(LoadStatus::loading);
    Log("LOAD Inter max");
    if (auto* m = caller())
        m->helper().ActionDelayedMaxDepends(
            Guarded([](AdUnit& u) { MaxSdk().LoadInterstitial(u.identifier); }));
}

void MaxAdsInterstitialAdUnit::_ShowAds() {
    if (!IsAdsAllowed()) {
        // Ads became disallowed between the request and the hand-over: the unit goes
        // back to `none` and loads again (retrying while ads stay disallowed).
        Log("MaxInter NotAllowed");
        // An ad that is not shown sends no hidden event to end the show, so the popup is taken
        // down here.
        if (auto* popup = spinner()) popup->Hide();
        SetLoadStatus(LoadStatus::none);
        Load();
        return;
    }
    _OnAdsShowTrigger();
    if (auto* m = caller()) m->TriggerPauseForAds();
    tstamp = engine::Time::time();
    const std::string placement = Placements::Get();
    Log("Show with placements: " + placement);
    MaxSdk().ShowInterstitial(identifier, placement);
}

void MaxAdsInterstitialAdUnit::OnHidden() {
    // Shown at 12.5 and hidden at 42.5, this logs "Hidden 42.5 after 30". Both are game-clock
    // times, so a stopped time scale adds nothing to the delay.
    const float now = engine::Time::time();
    const float delay = now - tstamp;
    tstamp = now;
    std::ostringstream out;
    out << "Hidden " << now << " after " << delay;
    Log(out.str());
    _OnClosed();
}

void MaxAdsInterstitialAdUnit::_AdsNotShowedHandler() {
    Log("not showed!");
}

void MaxAdsInterstitialAdUnit::Dispose() {
    // Unsubscribes first, so no SDK event reaches the unit while the base disposes of it.
    _events.Clear();
    InterstitialAdUnit::Dispose();
}

} // namespace AdNetworks
