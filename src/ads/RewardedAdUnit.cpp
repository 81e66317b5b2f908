/*
 * Carries a rewarded show from request to result. A show stores its callback and goes on to the
 * delayed base; the close then delivers the reward flag to that callback and after it to
 * OnRewardVideoWatched. A display error drops the pending result instead, and disposal delivers it
 * as false.
 */
#include "ads/RewardedAdUnit.h"

#include "engine/prefs/PrefsStore.h"

namespace AdNetworks {

void RewardedAdUnit::Initialize(bool GDPRConsent, AdNetworksManager* owner) {
    _unitType = AdUnitType::rewarded_video;
    AdUnitDelayed::Initialize(GDPRConsent, owner);
}

void RewardedAdUnit::Show() {
    AdUnitDelayed::Show(true);
}

// The argument is ignored. Clearing the flag here keeps an earlier reward from counting for this
// show.
void RewardedAdUnit::Show(bool) {
    _isRewarded = false;
    AdUnitDelayed::Show(true);
}

void RewardedAdUnit::Show(std::function<void(bool)> onRewardVideoWatched, bool isForced) {
    _onRewardVideoWatchedCurrent = std::move(onRewardVideoWatched);
    Show(isForced);
}

void RewardedAdUnit::InvokeAndClear() {
    Log(std::string("!! InvokeAndClear  ") + (_isRewarded ? "True" : "False"));
    // Cleared before the call: a callback that starts the next show keeps its own.
    auto callback = std::move(_onRewardVideoWatchedCurrent);
    _onRewardVideoWatchedCurrent = nullptr;
    // Read into a local and reset first, so the event below still reports this show's result when
    // the callback has started another.
    const bool rewarded = _isRewarded;
    _isRewarded = false;
    if (callback) {
        Log("INVOKE ");
        callback(rewarded);
    }
    OnRewardVideoWatched.Invoke(rewarded);
}

void RewardedAdUnit::InvokeAndClear(bool isReward) {
    _isRewarded = isReward;
    InvokeAndClear();
}

void RewardedAdUnit::_OnError() {
    // Moved out before the call, so a handler that sets a new error callback keeps it. The result
    // callback is dropped uncalled.
    auto onError = std::move(_onError);
    _onError = nullptr;
    _onRewardVideoWatchedCurrent = nullptr;
    _isRewarded = false;
    if (onError) onError();
}

void RewardedAdUnit::_OnClosed() {
    InvokeAndClear();
    AdUnitDelayed::_OnClosed();
}

void RewardedAdUnit::Dispose() {
    // With no callback pending, OnRewardVideoWatched is not raised either.
    if (_onRewardVideoWatchedCurrent) InvokeAndClear(false);
    _onError = nullptr;
    AdUnitDelayed::Dispose();
}

int RewardedAdUnit::counterRewardTotal() const {
    return prefs().GetInt(GetAdUnitPrefsIdentifier("rew"), 0);
}

void RewardedAdUnit::SetCounterRewardTotal(int value) {
    WriteTotal("rew", value, "rew++  ", counterReward);
}

void RewardedAdUnit::CountersReset(bool isTotal) {
    AdUnitDelayed::CountersReset(isTotal);
    if (isTotal)
        SetCounterRewardTotal(0);
    else
        counterReward = 0;
}

} // namespace AdNetworks
