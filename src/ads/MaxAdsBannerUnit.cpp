/*
 * Keeps one SDK banner in step with the unit's load status. Initialize subscribes to the SDK's
 * events, Load replaces the banner, and the load events lead to OnLoaded, which either starts a
 * requested show or recognises a refresh. _ShowAds and Hide then only switch the existing banner
 * on and off. _isBannerCreated and _isBannerLoaded describe the SDK side, while loadStatus()
 * describes the unit, so the two must be reset together.
 */
#include "ads/MaxAdsBannerUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/Placements.h"

namespace AdNetworks {

using engine::sdk::MaxSdk;

engine::sdk::BannerPosition MaxAdsBannerUnit::position() const {
    return adPosition == Position::Top ? engine::sdk::BannerPosition::TopCenter
                                       : engine::sdk::BannerPosition::BottomCenter;
}

// Without a valid identifier nothing is subscribed and the base is not initialised. The handlers
// test the identifier because the SDK's events are shared between units, and they test the base's
// _isInitialized, not the isInitialized set at the end here.
void MaxAdsBannerUnit::Initialize(bool GDPRConsent, AdNetworksManager* owner) {
    _unitName = "banner";
    if (!isIdentifierValid()) return;
    _events.Clear();
    auto& e = MaxSdk().Callbacks().Banner;
    using U = MaxAdsBannerUnit;
    _events.Add<U, std::string>(e.OnAdLoadedEvent, this, [](U& u, const std::string& id) {
        if (IsForUnit(id, u.identifier) && u._isInitialized) u.OnLoaded();
    });
    _events.Add<U, std::string, int>(e.OnAdLoadFailedEvent, this,
                                     [](U& u, const std::string& id, const int&) {
                                         if (IsForUnit(id, u.identifier) && u._isInitialized)
                                             u.OnLoadingFailed();
                                     });
    _events.Add<U, std::string>(e.OnAdClickedEvent, this, [](U& u, const std::string& id) {
        if (IsForUnit(id, u.identifier) && u._isInitialized) u.CountClick();
    });
    _events.Add<U, std::string>(e.OnAdExpandedEvent, this, [](U&, const std::string&) {});
    _events.Add<U, std::string>(e.OnAdCollapsedEvent, this, [](U&, const std::string&) {});
    BannerAdUnit::Initialize(GDPRConsent, owner);
    isInitialized = true;
}

void MaxAdsBannerUnit::Load() {
    // A unit that is loading, loaded or showing keeps its banner, since going on would destroy it.
    const LoadStatus status = loadStatus();
    if (status != LoadStatus::none && status != LoadStatus::failed) return;
    if (isCanLoad()) {
        Destroy();
        Create();
    } else {
        RetryLoadAfter();
    }
}

void MaxAdsBannerUnit::Destroy() {
    if (_isBannerCreated) {
        MaxSdk().DestroyBanner(identifier);
        _isBannerCreated = false;
    }
    _isBannerLoaded = false;
    SetLoadStatus(LoadStatus::none);
}

void MaxAdsBannerUnit::Create() {
    if (_isBannerCreated || !isCanLoad()) return;
    if (auto* m = caller())
        m->helper().ActionDelayedMaxDepends(Guarded([](AdUnit& u) {
            auto& b = static_cast<MaxAdsBannerUnit&>(u);
            MaxSdk().CreateBanner(b.identifier, b.position());
            MaxSdk().SetBannerWidth(b.identifier, BANNER_WIDTH);
        }));
    // Set without waiting for the action above, so that another Load() returns early instead of
    // replacing the banner being created.
    SetLoadStatus(LoadStatus::loading);
    _isBannerCreated = true;
    _isBannerLoaded = false;
}

void MaxAdsBannerUnit::_ShowAds() {
    if (!IsAdsAllowed()) {
        // Ads became disallowed between the request and the hand-over: the unit goes
        // back to `none` and loads again (retrying while ads stay disallowed).
        Log("MaxBanner NotAllowed");
        SetLoadStatus(LoadStatus::none);
        Load();
        return;
    }
    BannerAdUnit::_ShowAds();
    const std::string placement = Placements::Get();
    Log("Show with placements: " + placement);
    MaxSdk().SetBannerPlacement(identifier, placement);
    Log("Show banner");
    MaxSdk().ShowBanner(identifier);
}

void MaxAdsBannerUnit::OnLoaded() {
    // Read before the flag is set: false for the first load after Create, true for each later one
    // until Destroy or Dispose resets it.
    const bool refresh = _isBannerLoaded;
    _isBannerLoaded = true;
    if (loadStatus() == LoadStatus::showing) {
        // The SDK loads the banner on screen again every refresh: the show goes on, and
        // it is not another show (nor another count of one).
        if (refresh) {
            Log("Refreshed while showing");
            return;
        }
        // Shown before the SDK had the banner (a hide while loading left the unit
        // "loaded"): the SDK shows it now, as the same show.
        Log("Loaded while showing: show banner");
        MaxSdk().SetBannerPlacement(identifier, Placements::Get());
        MaxSdk().ShowBanner(identifier);
        return;
    }
    BannerAdUnit::OnLoaded();
    // Covers a show requested before the banner was loaded; when a show is already waiting, no
    // second one is started.
    if (_isNeedToShow && !_isWaitForShowing) {
        Log("Show requested banner on load");
        Show(false);
    }
}

void MaxAdsBannerUnit::Hide() {
    BannerAdUnit::Hide();
    // The SDK banner is only hidden, not destroyed, so both banner flags keep their values.
    if (isIdentifierValid()) MaxSdk().HideBanner(identifier);
}

void MaxAdsBannerUnit::_AdsNotShowedHandler() {
    Log("not showed!");
}

void MaxAdsBannerUnit::Dispose() {
    BannerAdUnit::Dispose();
    if (isIdentifierValid()) {
        // Unsubscribed before the SDK banner is destroyed, so events raised by that no longer
        // reach this unit.
        _events.Clear();
        MaxSdk().DestroyBanner(identifier);
    }
    _isBannerCreated = false;
    _isBannerLoaded = false;
    isInitialized = false;
}

} // namespace AdNetworks
