/*
 * Passes start, disposal and the debug switch to the three unit lists in one fixed order, and
 * gathers their units into one flat list.
 */
#include "ads/AdsSettings.h"

namespace AdNetworks {

void AdsSettings::Initialize(bool GDPRConcent, AdNetworksManager* caller) {
    _bannerUnits.Initialize(GDPRConcent, caller);
    _interstitialUnits.Initialize(GDPRConcent, caller);
    _rewardedVideoUnits.Initialize(GDPRConcent, caller);
}

void AdsSettings::Dispose() {
    _bannerUnits.Dispose();
    _interstitialUnits.Dispose();
    _rewardedVideoUnits.Dispose();
}

void AdsSettings::SetNotReadyDebug(bool value) {
    _isDebug = value;
    _bannerUnits.SetNotReadyDebug(value);
    _interstitialUnits.SetNotReadyDebug(value);
    _rewardedVideoUnits.SetNotReadyDebug(value);
}

// The result borrows the units: the pointers lead to what the record's lists hold, so the caller
// must not delete them.
std::vector<AdUnit*> AdsSettings::AllUnits() {
    std::vector<AdUnit*> out;
    _bannerUnits.ForEach([&](AdUnit& u) { out.push_back(&u); });
    _interstitialUnits.ForEach([&](AdUnit& u) { out.push_back(&u); });
    _rewardedVideoUnits.ForEach([&](AdUnit& u) { out.push_back(&u); });
    return out;
}

} // namespace AdNetworks
