/*
 * Works out how many seconds must pass before an interstitial and compares them with the ad clock.
 * The first query freezes the configured fields into two RemoteInterval objects, whose remote
 * values are still looked up when a delay is asked for. Once a unit reports an ad shown, the
 * shared isShowedOnce flag moves every unit's rule to the normal delay.
 */
#include "ads/IntervalsSettings.h"

#include "ads/AdNetworksHelper.h"
#include "ads/AdNetworksManager.h"
#include "ads/AdsIntervals.h"

#include <sstream>

namespace AdNetworks {

RemoteInterval::RemoteInterval(std::string remoteKeyDefault, bool remote, const std::string& keyCustom,
                               float delaySet)
    : delay(delaySet), isRemote(remote), remoteKeyCustom(keyCustom),
      remote_key_default(std::move(remoteKeyDefault)) {}

const std::string& RemoteInterval::remoteDelayKeyCurrent() const {
    return remoteKeyCustom.empty() ? remote_key_default : remoteKeyCustom;
}

float RemoteInterval::Delay() const {
    AdNetworksHelper helper;
    if (!isRemote || !helper.IsRemoteUpdated()) return delay;
    return helper.GetRemote<float>(remoteDelayKeyCurrent(), delay);
}

void IntervalsSetting::InitCheck() {
    if (isInited) return;
    _intervalNormal.emplace(KEY_REMOTE_INTER_DELAY, isRemote, remoteKeyCustom, delayBetweenAds);
    _intervalFirst.emplace(KEY_REMOTE_INTER_DELAY_FIRST, isRemoteFirst, remoteKeyFirstCustom, delayFirst);
    isInited = true;
}

float IntervalsSetting::DelayCurrent() {
    InitCheck();
    if (IntervalsSettings::isShowedOnce) return _intervalNormal->Delay();
    const float d0 = _intervalFirst->Delay();
    std::ostringstream out;
    // A negative first delay means none is set: with delayFirst -1, delayBetweenAds 30 and no
    // remote values the result is 30. A first delay of 0 counts as set.
    if (d0 >= 0) {
        out << "delay0 " << d0;
        AdNetworksManager::Log(out.str());
        return d0;
    }
    const float normal = _intervalNormal->Delay();
    out << "delay1+ " << normal;
    AdNetworksManager::Log(out.str());
    return normal;
}

bool IntervalsSetting::isAllowedToShow() {
    const double d = DelayCurrent();
    // Both clocks must reach the delay: at 30 s, a start 40 s ago and an ad closed 10 s ago still
    // refuse.
    return AdsIntervals::secondsAfterLastAds() >= d && AdsIntervals::secondsAfterInit() >= d;
}

void IntervalsSettings::SetAdsShowed() {
    AdNetworksManager::Log("###### SET ADS SHOWED");
    isShowedOnce = true;
}

} // namespace AdNetworks
