/*
 * Runs a rewarded video on the mediation SDK and reports whether the reward was earned. The result
 * is collected between events: the display event clears _isRewarded and sets _isDisplayed, the
 * reward event may set _isRewarded, and the hidden event delivers the result through
 * InvokeAndClear. Paths on which no ad appears answer the waiting caller too, with false or
 * through its error callback. A unit without an identifier subscribes to nothing and passes its
 * shows to the default rewarded unit.
 */
#include "ads/MaxAdsRewardedAdUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/Placements.h"

namespace AdNetworks {

using engine::sdk::MaxSdk;

void MaxAdsRewardedAdUnit::Initialize(bool GDPRConsent, AdNetworksManager* owner) {
    _unitName = "rewarded";
    // Runs before the identifier check, so a unit that only forwards its shows is initialised as
    // well.
    RewardedAdUnit::Initialize(GDPRConsent, owner);
    if (!isIdentifierValid()) {
        Log("No identifier - skip");
        return;
    }
    _events.Clear();
    // Held weakly by the subscriptions, so they do not keep the unit alive; the unit must already
    // be owned by a shared_ptr.
    std::weak_ptr<MaxAdsRewardedAdUnit> weak =
        std::static_pointer_cast<MaxAdsRewardedAdUnit>(shared_from_this());
    using U = MaxAdsRewardedAdUnit;
    auto& e = MaxSdk().Callbacks().Rewarded;
    auto mine = [](std::function<void(U&)> f) {
        return std::function<void(U&, const std::string&)>([f](U& u, const std::string& id) {
            if (IsForUnit(id, u.identifier) && u._isInitialized) f(u);
        });
    };
    auto mineCode = [](std::function<void(U&, int)> f) {
        return std::function<void(U&, const std::string&, const int&)>(
            [f](U& u, const std::string& id, const int& code) {
                if (IsForUnit(id, u.identifier) && u._isInitialized) f(u, code);
            });
    };
    _events.Add<U, std::string>(e.OnAdLoadedEvent, weak, mine([](U& u) {
                                    u.Log("OnRewardedAdLoadedEvent");
                                    u.OnLoaded();
                                }));
    _events.Add<U, std::string, int>(e.OnAdLoadFailedEvent, weak, mineCode([](U& u, int) {
                                         u.Log("OnRewardedAdLoadFailedEvent");
                                         u.OnLoadingFailed();
                                     }));
    _events.Add<U, std::string>(e.OnAdDisplayedEvent, weak, mine([](U& u) {
                                    u.Log("OnRewardedAdDisplayedEvent");
                                    ++u.counterReward;
                                    u.SetCounterRewardTotal(u.counterRewardTotal() + 1);
                                    // Cleared on display, so that a reward from an earlier ad
                                    // cannot count for this one.
                                    u._isRewarded = false;
                                    u._isDisplayed = true;
                                }));
    _events.Add<U, std::string, engine::sdk::MaxReward>(
        e.OnAdReceivedRewardEvent, weak, [](U& u, const std::string& id, const engine::sdk::MaxReward&) {
            if (!u._isInitialized) return;
            const bool match = IsForUnit(id, u.identifier);
            u.Log("Rewarded " + id + "  " + u.identifier + " " + (match ? "True" : "False"));
            // A reward counts only for the ad on screen: after its display event.
            if (match && u._isDisplayed) u._isRewarded = true;
        });
    _events.Add<U, std::string, int>(e.OnAdDisplayFailedEvent, weak,
                                     mineCode([](U& u, int code) { u.OnDisplayFailed(code); }));
    _events.Add<U, std::string>(e.OnAdHiddenEvent, weak, mine([](U& u) {
                                    // Only the ad on screen closes; a stray event changes nothing.
                                    if (u._loadStatus == LoadStatus::showing) u.OnHidden();
                                }));
    // Every rewarded unit counts every rewarded click.
    _events.Add<U, std::string>(e.OnAdClickedEvent, weak, [](U& u, const std::string&) {
        if (u._isInitialized) u.CountClick();
    });
}

void MaxAdsRewardedAdUnit::Load() {
    // When loading is not possible now, the SDK is not asked and a retry is arranged instead.
    if (!isCanLoad()) {
        RetryLoadAfter();
        return;
    }
    MaxSdk().LoadRewardedAd(identifier);
    SetLoadStatus(LoadStatus::loading);
    if (auto* m = caller())
        m->helper().ActionDelayedMaxDepends(
            Guarded([](AdUnit& u) { MaxSdk().LoadRewardedAd(u.identifier); }));
}

void MaxAdsRewardedAdUnit::Show(std::function<void(bool)> onRewardVideoWatched, bool isForced) {
    if (!IsAdsAllowed()) {
        // Nobody may wait for a show that cannot happen: the result is "no reward".
        Log("MaxRewarded NotAllowed");
        if (onRewardVideoWatched) onRewardVideoWatched(false);
        return;
    }
    if (isIdentifierValid()) {
        RewardedAdUnit::Show(std::move(onRewardVideoWatched), isForced);
        return;
    }
    Log("(default_identifier) intervals is OK - show default ads");
    auto* d = static_cast<RewardedAdUnit*>(GetDefaultUnitSameType());
    // The comparison with this prevents endless recursion when the unit without an identifier is
    // itself the default. With no other unit to show, the caller is told false.
    if (d && d != this)
        d->Show(std::move(onRewardVideoWatched), isForced);
    else if (onRewardVideoWatched)
        onRewardVideoWatched(false);
}

void MaxAdsRewardedAdUnit::_ShowAds() {
    if (!IsAdsAllowed()) {
        // Ads became disallowed between the request and the hand-over: the result is
        // "no reward", the unit goes back to `none` and loads again.
        Log("MaxRewarded_ NotAllowed");
        // The popup goes down before the callback runs, so the caller gets its result with the
        // panel hidden and the time scale restored.
        if (auto* popup = spinner()) popup->Hide();
        SetLoadStatus(LoadStatus::none);
        InvokeAndClear(false);
        Load();
        return;
    }
    // Until the new ad's display event arrives, a late reward event from the previous ad is
    // ignored.
    _isDisplayed = false;
    _OnAdsShowTrigger();
    if (auto* m = caller()) m->TriggerPauseForAds();
    const std::string placement = Placements::Get();
    Log("Show with placements: " + placement);
    MaxSdk().ShowRewardedAd(identifier, placement);
}

void MaxAdsRewardedAdUnit::_AdsNotShowedHandler() {
    Log("Not showed! OnReward(false)");
    // InvokeAndClear() without an argument reports the stored flag, so it is cleared first to make
    // the result "no reward".
    _isRewarded = false;
    InvokeAndClear();
}

void MaxAdsRewardedAdUnit::OnDisplayFailed(int code) {
    Log("OnRewardedAdFailedToDisplayEvent code: " + std::to_string(code));
    _isDisplayed = false;
    // The failure is handled in the base before the caller hears of it. Then the error callback is
    // used if there is one, otherwise the result callback gets false.
    OnShowFailed();
    if (IsHasOnErrorCallback()) {
        Log("ErrorCallback - EXIST.");
        _OnError();
    } else {
        Log("NO ErrorCallback - Invoke&Clear");
        _isRewarded = false;
        InvokeAndClear();
    }
}

void MaxAdsRewardedAdUnit::OnHidden() {
    Log("OnRewardedAdHiddenEvent");
    // Cleared before the result goes out: a reward event that arrives after the ad was hidden no
    // longer counts.
    _isDisplayed = false;
    InvokeAndClear();
    // The qualified call runs AdUnitDelayed's version directly, bypassing virtual dispatch. It
    // comes after InvokeAndClear, so the caller has its result before the close is processed.
    AdUnitDelayed::_OnClosed();
}

void MaxAdsRewardedAdUnit::Dispose() {
    RewardedAdUnit::Dispose();
    _events.Clear();
}

} // namespace AdNetworks
