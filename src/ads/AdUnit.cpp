/*
 * Holds the life cycle shared by the ad units: a load status, show and click counters, and the
 * retries that keep a unit loaded. Load moves the status to loading; OnLoaded, OnLoadingFailed,
 * OnShowFailed and _OnClosed move it on, and the last three lead to another load. Initialize must
 * come first, as it supplies the owning manager, which runs the delayed work, and the preference
 * store. Delayed work carries the generation number it was started under, and Initialize and
 * Dispose raise that number, so work from an earlier life does nothing.
 */
#include "ads/AdUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/BannerAdUnit.h"
#include "ads/InterstitialAdUnit.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/RewardedAdUnit.h"
#include "core/Handed.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/tasks/Task.h"
#include "engine/time/Time.h"

#include <sstream>

namespace AdNetworks {

namespace {
// Stream output drops trailing zeros: 12.5 prints as "12.5", where std::to_string would give
// "12.500000".
std::string Num(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
} // namespace

const char* AdUnit::StatusName(LoadStatus status) {
    switch (status) {
    case LoadStatus::none:
        return "none";
    case LoadStatus::loading:
        return "loading";
    case LoadStatus::loaded:
        return "loaded";
    case LoadStatus::showing:
        return "showing";
    case LoadStatus::failed:
        return "failed";
    }
    // Reached only by a value outside the enum, as each named status returns above.
    return "none";
}

const char* AdUnit::TypeName(AdUnitType type) {
    switch (type) {
    case AdUnitType::none:
        return "none";
    case AdUnitType::banner:
        return "banner";
    case AdUnitType::interstitial:
        return "interstitial";
    case AdUnitType::rewarded_video:
        return "rewarded_video";
    }
    return "none";
}

// Null before Initialize and after Dispose, which drops `c`, so callers have to test the result.
AdNetworksManager* AdUnit::caller() const {
    return c ? c->caller.Get() : nullptr;
}

// Initialize takes the store from the owner and Dispose leaves it set, so the totals of a disposed
// unit can still be read.
engine::PrefsStore& AdUnit::prefs() const {
    return core::Handed(_prefs, "AdUnit (never initialised)", "preference store");
}

LoadingScreenPopup* AdUnit::spinner() const {
    auto* m = caller();
    return m ? m->spinner() : nullptr;
}

// An initialised unit follows the owner's isLog switch and is silent without an owner. Before that
// the switch is not consulted and the line is marked instead.
void AdUnit::Log(const std::string& message) const {
    if (_isInitialized) {
        auto* m = caller();
        if (m && m->isLog()) AdNetworksManager::Log(_unitName + " " + _name + ": " + message);
    } else {
        AdNetworksManager::Log("[NOT-INTIED] " + _unitName + " " + _name + ": " + message);
    }
}

// ---- status and counters ---------------------------------------------------------------

AdUnit::LoadStatus AdUnit::loadStatus() const {
    // The debug flag makes a loaded ad look as if it were still loading. The stored status stays
    // loaded, so clearing the flag makes the ad available at once.
    if (_loadStatus == LoadStatus::loaded && isNotReadyDebug) return LoadStatus::loading;
    return _loadStatus;
}

void AdUnit::SetLoadStatus(LoadStatus status) {
    // Setting the same status again is ignored, so a repeated report neither counts a second show
    // nor raises the event twice.
    if (status == _loadStatus) return;
    if (status == LoadStatus::showing) {
        // A show is counted on entering this status, in the run counter and in the stored total:
        // with 0 and 41 before, they become 1 and 42.
        ++_counterShow;
        WriteTotal("show", counterShowTotal() + 1, "show++  ", _counterShow);
        Log("Show++   " + std::to_string(_counterShow));
    }
    _loadStatus = status;
    Log(std::string("Status changed: ") + StatusName(status));
    // Comes last, so that handlers which read the status or the counters see the new values.
    onStatusChanged.Invoke(status);
}

// A unit with _unitName "A" and _name "B" stores its shows under "c_A_B_show". Changing either
// name starts new totals from 0.
std::string AdUnit::GetAdUnitPrefsIdentifier(const std::string& postfix) const {
    return "c_" + _unitName + "_" + _name + "_" + postfix;
}

// The log line carries the run counter, not the stored value; a null logWord writes none.
int AdUnit::WriteTotal(const char* postfix, int value, const char* logWord, int runCounter) {
    prefs().SetInt(GetAdUnitPrefsIdentifier(postfix), value);
    if (logWord) Log(std::string(logWord) + std::to_string(runCounter));
    return value;
}

int AdUnit::counterShowTotal() const {
    return prefs().GetInt(GetAdUnitPrefsIdentifier("show"), 0);
}

int AdUnit::counterClickTotal() const {
    return prefs().GetInt(GetAdUnitPrefsIdentifier("click"), 0);
}

void AdUnit::SetCounterShowTotal(int value) {
    WriteTotal("show", value, "show++  ", _counterShow);
}

void AdUnit::SetCounterClickTotal(int value) {
    WriteTotal("click", value, "click++  ", _counterClick);
}

void AdUnit::CountClick() {
    // Raised first because SetCounterClickTotal logs the run counter.
    ++_counterClick;
    SetCounterClickTotal(counterClickTotal() + 1);
}

// Resets either the stored totals or the run counters, not both. A unit on screen keeps a show
// count of 1, because its show was counted when it began and is not counted again.
void AdUnit::CountersReset(bool isTotal) {
    if (isTotal) {
        SetCounterClickTotal(0);
        SetCounterShowTotal(0);
        if (_loadStatus == LoadStatus::showing) SetCounterShowTotal(1);
    } else {
        _counterShow = _loadStatus == LoadStatus::showing ? 1 : 0;
        _counterClick = 0;
    }
}

// ---- timed work through the owning manager ---------------------------------------------

std::function<void()> AdUnit::Guarded(std::function<void(AdUnit&)> action) {
    // Captures a weak pointer, so waiting work does not keep the unit alive, and the current
    // generation. Work scheduled in generation 1 is skipped after a Dispose (2) and a new
    // Initialize (3), although the unit still exists. The unit must be owned by a shared_ptr;
    // otherwise the weak pointer is empty and the action never runs.
    return [weak = weak_from_this(), gen = _generation, action = std::move(action)] {
        auto unit = weak.lock();
        if (unit && unit->_generation == gen) action(*unit);
    };
}

// One load at a time is scheduled: a second failure report (a rewarded load asks the
// SDK twice) or refusal while one waits adds no second retry chain.
void AdUnit::ScheduleLoad(float seconds) {
    auto* m = caller();
    if (!m || _loadScheduled) return;
    _loadScheduled = true;
    m->helper().ActionDelayed(Guarded([](AdUnit& u) {
                                  // Cleared before Load, because a refused Load schedules its own
                                  // retry and would be turned away while the flag is still set.
                                  u._loadScheduled = false;
                                  u.Load();
                              }),
                              seconds);
}

void AdUnit::ScheduleLoadOnInternet() {
    auto* m = caller();
    // Shares its flag with ScheduleLoad, so a timed retry and a wait for the connection cannot
    // both be pending.
    if (!m || _loadScheduled) return;
    _loadScheduled = true;
    m->helper().WaitInternetConnection(Guarded([](AdUnit& u) {
        u._loadScheduled = false;
        u.Load();
    }));
}

// ---- loading ---------------------------------------------------------------------------

bool AdUnit::IsAdsAllowed() const {
    auto* m = caller();
    // A unit without an owner has no checkers to ask and counts as allowed.
    return !m || m->IsAdsAllowed();
}

bool AdUnit::isCanLoad() {
    if (_loadStatus == LoadStatus::loading || (_loadStatus == LoadStatus::loaded && isNotReadyDebug)) {
        Log("Already loading");
        return false;
    }
    if (_loadStatus == LoadStatus::loaded) {
        Log("Already loaded");
        return false;
    }
    // The switch concerns interstitials only, and a missing value reads as 1, which means on.
    if (_unitType == AdUnitType::interstitial && prefs().GetInt(AdNetworksManager::ADS_ENABLED_KEY, 1) != 1) {
        Log("Not load! Ads disabled!");
        return false;
    }
    if (!IsAdsAllowed()) {
        Log("Ads not allowed!");
        return false;
    }
    return true;
}

// Only the status changes here; this method itself sends no request to the SDK.
void AdUnit::Load() {
    if (isCanLoad())
        SetLoadStatus(LoadStatus::loading);
    else
        RetryLoadAfter();
}

void AdUnit::RetryLoadAfter() {
    // A refusal because an ad is loading or loaded needs no retry. The other refusals are tried
    // again, so a unit picks up loading by itself once ads are switched on or allowed.
    if (_loadStatus == LoadStatus::loading || _loadStatus == LoadStatus::loaded) return;
    Log("Retry Load after a 2 seconds...");
    ScheduleLoad(RETRY_REFUSED_SECONDS);
}

void AdUnit::OnLoaded() {
    Log(std::string("Loaded ") + StatusName(_loadStatus));
    SetLoadStatus(LoadStatus::loaded);
}

void AdUnit::OnLoadingFailed() {
    Log(std::string("Load failed ") + StatusName(_loadStatus));
    // The status has to leave loading before the retry runs, or isCanLoad would refuse it as
    // already loading.
    SetLoadStatus(LoadStatus::failed);
    auto* m = caller();
    if (m && m->helper().isInternetConnectionAvailable()) {
        Log("Retry after 5s...");
        ScheduleLoad(RETRY_FAILED_SECONDS);
    } else {
        Log("NO INTERNET - waiting");
        // Also taken when there is no owner, in which case nothing is scheduled.
        ScheduleLoadOnInternet();
    }
}

void AdUnit::OnShowFailed() {
    Log("Show Failed - Retry after 5s...");
    SetLoadStatus(LoadStatus::failed);
    ScheduleLoad(RETRY_FAILED_SECONDS);
    if (_unitType != AdUnitType::banner) {
        Log("####### HIDE ON FAILED");
        if (auto* popup = spinner()) popup->Hide();
    }
}

void AdUnit::_OnClosed() {
    Log(std::string("Closed ") + StatusName(_loadStatus));
    // Set before the handlers run, so a handler may start the next load itself. The Load at the
    // end is then refused as already loading and adds no retry.
    SetLoadStatus(LoadStatus::none);
    OnClosed.Invoke();
    if (_unitType != AdUnitType::banner)
        if (auto* popup = spinner()) popup->Hide();
    Load();
}

void AdUnit::_OnAdsShowTrigger() {
    OnShowed.Invoke();
    OnAdsTypeShowed.Invoke(_unitType);
}

// ---- initialisation and disposal -------------------------------------------------------

void AdUnit::Initialize(bool GDPRConsent, AdNetworksManager* owner) {
    if (!c) c.emplace();
    // Owner and store are set before the identifier check, because a unit without an identifier
    // still needs the owner to find the default unit of its type.
    c->caller = owner;
    if (owner) _prefs = &owner->prefs();
    if (identifier.empty()) {
        Log("No identifier on init. Skipping.");
        return;
    }
    // Makes callbacks from an earlier initialisation void. They will no longer clear
    // _loadScheduled, so it is cleared here; left set, it would block every later retry.
    ++_generation;
    _loadScheduled = false;
    _gdprConsent = GDPRConsent;
    _isInitialized = true;
    Log("AdUnit Initialized");
    Load();
}

// The unit starts again from `none` when it is initialised again: an SDK answer to
// a request made before the disposal never reaches it.
void AdUnit::Dispose() {
    Log("Unit Dispose");
    // Has to come before `c` is reset, since the spinner is reached through the owner.
    if (_loadStatus == LoadStatus::showing && _unitType != AdUnitType::banner)
        if (auto* popup = spinner()) popup->Hide();
    // Written directly and not through SetLoadStatus, so a disposal raises no status event.
    _loadStatus = LoadStatus::none;
    c.reset();
    _isInitialized = false;
    _isWaitForShowing = false;
    _isNeedToShow = false;
    _loadScheduled = false;
    ++_generation;
}

bool AdUnit::IsLoaded() const {
    if (identifier.empty()) {
        const AdUnit* d = GetDefaultUnitSameType();
        // A unit without an identifier answers for the default unit of its type. The `d != this`
        // test keeps a default unit that has no identifier from calling itself without end.
        return d && d != this && d->isIdentifierValid() && d->IsLoaded();
    }
    return _isInitialized && _loadStatus == LoadStatus::loaded && !isNotReadyDebug;
}

AdUnit* AdUnit::GetDefaultUnitSameType() const {
    auto* m = caller();
    if (!m) return nullptr;
    switch (_unitType) {
    case AdUnitType::banner:
        return m->GetBanner("");
    case AdUnitType::interstitial:
        return m->GetInterstitial("");
    case AdUnitType::rewarded_video:
        return m->GetRewardedVideo("");
    case AdUnitType::none:
        return nullptr;
    }
    return nullptr;
}

// ---- showing ---------------------------------------------------------------------------

void AdUnit::Show() {
    Show(false);
}

// Shows a loaded ad at once. Otherwise a forced call with a connection waits for the load in
// WaitInitAndLoad, and any other call ends in _AdsNotShowedHandler.
void AdUnit::Show(bool isForced) {
    if (_isWaitForShowing) {
        Log("Show skip, cuz unit already waiting for showing!");
        return;
    }
    Log(std::string("Show ") + StatusName(_loadStatus) + "  " + Num(engine::Time::time()));
    if (_unitType == AdUnitType::interstitial && prefs().GetInt(AdNetworksManager::ADS_ENABLED_KEY, 1) != 1) {
        Log("Ads is disabled!");
        return;
    }
    _isNeedToShow = true;
    // Marks this request: WaitInitAndLoad gets a copy and shows the ad only if the field still
    // holds the same value.
    _timeShowWait = engine::Time::time();
    // Uses loadStatus() and not the field, so the debug flag also holds back an ad that is in fact
    // loaded.
    switch (loadStatus()) {
    case LoadStatus::none:
        Log("Trying to show but not loaded and non loading - Load.");
        Load();
        break;
    case LoadStatus::loaded:
        Log("Status OK - Showing");
        // Set before _ShowAds, so that a failure reported during that call is not overwritten with
        // showing.
        SetLoadStatus(LoadStatus::showing);
        _ShowAds();
        return;
    case LoadStatus::loading:
    case LoadStatus::showing:
    case LoadStatus::failed:
        break;
    }
    auto* m = caller();
    if (m && m->helper().isInternetConnectionAvailable() && isForced) {
        Log("Forced showing!");
        m->StartTask(WaitInitAndLoad(weak_from_this(), _generation, _timeShowWait));
    } else {
        _AdsNotShowedHandler();
    }
}

// Waits for initialisation, then for a loaded ad, and shows it if the request still stands. It
// works on a weak pointer and checks it again after each frame, because the unit may be disposed
// or destroyed while the task is suspended.
engine::Task AdUnit::WaitInitAndLoad(std::weak_ptr<AdUnit> weak, std::uint64_t generation, float stamp) {
    auto alive = [&]() -> std::shared_ptr<AdUnit> {
        auto u = weak.lock();
        return u && u->_generation == generation ? u : nullptr;
    };
    {
        auto u = alive();
        if (!u) co_return;
        if (u->identifier.empty()) {
            u->Log("No identifier. Skip.");
            co_return;
        }
        u->Log("Wait initAndLoad");
        u->_isWaitForShowing = true;
    }
    float timer = 0;
    while (true) {
        auto u = alive();
        if (!u) co_return;
        if (u->_isInitialized || timer >= _TIME_TO_WAIT) break;
        // Releases the strong pointer before suspending; held across the wait, it would keep the
        // unit alive.
        u.reset();
        co_await engine::NextFrame();
        timer += engine::Time::deltaTime();
    }
    // The timer runs on from the first loop, so both waits share one limit of _TIME_TO_WAIT and a
    // slow initialisation leaves less time for the load.
    while (true) {
        auto u = alive();
        if (!u) co_return;
        if (u->loadStatus() == LoadStatus::loaded || timer >= _TIME_TO_WAIT) break;
        u.reset();
        co_await engine::NextFrame();
        timer += engine::Time::deltaTime();
    }
    auto u = alive();
    if (!u) co_return;
    if (timer <= _TIME_TO_WAIT) {
        u->Log("Wait OK!");
        // Clearing _isNeedToShow during the wait cancels the show but leaves the loaded ad in
        // place.
        if (!u->_isNeedToShow) {
            u->Log("Show dismissed!");
        } else {
            u->Log("SHOWING after waiting");
            // Must be cleared before Show, which returns at once while a wait is marked.
            u->_isWaitForShowing = false;
            // Exact float comparison works here because the stamp is a copy of the field, not a
            // recalculated time. A difference means that a later Show call has replaced this
            // request.
            if (stamp != u->_timeShowWait) {
                u->Log("Not show! : " + Num(stamp) + " == " + Num(u->_timeShowWait));
            } else {
                u->Log("SHOW  " + Num(stamp) + " == " + Num(u->_timeShowWait));
                u->Show();
            }
        }
    } else {
        u->Log("Wait FAIL (" + Num(timer) + ")");
    }
    u->_isWaitForShowing = false;
}

} // namespace AdNetworks
