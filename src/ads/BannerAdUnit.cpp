/*
 * Adds banner behaviour to the common ad unit: an optional show right after successful
 * initialisation, a hide, and the overlay switch ahead of the show trigger.
 */
#include "ads/BannerAdUnit.h"

#include "ads/AdNetworksManager.h"
#include "engine/time/Time.h"

#include <sstream>

namespace AdNetworks {

void BannerAdUnit::Initialize(bool GDPRConsent, AdNetworksManager* owner) {
    _unitType = AdUnitType::banner;
    AdUnit::Initialize(GDPRConsent, owner);
    if (_isInitialized && isShowOnLoad) {
        Log("Show banner on load");
        Show(true);
    }
}

void BannerAdUnit::Hide() {
    std::ostringstream out;
    out << "Hide    " << engine::Time::time();
    Log(out.str());
    _timeShowWait = engine::Time::time();
    // The status goes back to loaded, and the pending show request is dropped with it.
    SetLoadStatus(LoadStatus::loaded);
    _isNeedToShow = false;
}

void BannerAdUnit::_ShowAds() {
    Log("### _caller.SetBannerOverlay(true);");
    if (auto* m = caller(); m && m->isShowBannerOverlay) m->SetBannerOverlay(true);
    _OnAdsShowTrigger();
}

} // namespace AdNetworks
