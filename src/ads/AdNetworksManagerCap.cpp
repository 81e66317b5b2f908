/*
 * Counts loaded banners and displayed full-screen ads per unit identifier, refuses requests whose
 * count has reached a limit and forwards the others to the wrapped manager through ad(). SDK
 * events raise the counters on the main thread; the show and readiness methods never raise them.
 * Each counter's key is also entered in a stored comma-separated list, because that list is how
 * Wipe finds what to delete. CheckReset runs ahead of the interstitial and rewarded count checks,
 * so that a new day is noticed before an old count can refuse anything.
 */
#include "ads/AdNetworksManagerCap.h"

#include "ads/AllInOneMainThreadDispatcher.h"
#include "ads/BannerAdUnit.h"
#include "ads/InterstitialAdUnit.h"
#include "ads/RewardedAdUnit.h"
#include "core/Coroutines.h"
#include "core/PlayerPrefsManager.h"
#include "core/PlayerPrefsManagerCached.h"
#include "engine/input/Input.h"
#include "engine/sdk/ads/MaxSdk.h"
#include "engine/time/Time.h"

#include <limits>

using engine::sdk::MaxSdk;

namespace {

// Bounds of the stored key list (read from the preference store).
constexpr std::size_t MAX_KEYS_TEXT = 64 * 1024;
// Bounds the list when it is read and when it grows. Keys from GetSaveIdentifier have at most 11
// characters, so a full list with commas takes at most 1024 * 12 = 12288 characters and stays
// below MAX_KEYS_TEXT.
constexpr std::size_t MAX_KEYS = 1024;

std::string Num(int v) {
    return std::to_string(v);
}

} // namespace

// For example "abcdef" gives "cnt_abfe", and the shortest accepted identifier, "ab", gives
// "cnt_abba". Identifiers that agree in these four characters share one counter. Changing the
// formula would leave the counts already stored under keys that are no longer read.
std::string AdNetworksManagerCap::GetSaveIdentifier(const std::string& id) {
    if (id.size() < 2) return "cnt_unknown";
    std::string key = "cnt_";
    key += id[0];
    key += id[1];
    key += id[id.size() - 1];
    key += id[id.size() - 2];
    return key;
}

// Nothing is kept here, so each check uses the value the helper returns at that moment.
int AdNetworksManagerCap::GetCapCount(const std::string& id) {
    return AdNetworksHelper().GetRemote<int>(REMOTE_CAP_PREFIX + id, CAP_DEFAULT);
}

// Reads through the cached wrapper because IncrementShowCounter writes and Wipe deletes through
// the same one.
int AdNetworksManagerCap::GetCount(const std::string& id) {
    return PlayerPrefsManagerCached::GetInt(GetSaveIdentifier(id), 0);
}

void AdNetworksManagerCap::Log(const std::string& msg) const {
    if (isLog) engine::LogInfo(LOG_PREFIX + msg);
}

// The last line is remembered per kind. With one shared slot, the alternating reset and rewarded
// lines would differ from each other and be written every time.
void AdNetworksManagerCap::LogChanged(const char* kind, const std::string& msg) {
    std::string& last = _lastChanged[kind];
    if (last == msg) return;
    last = msg;
    Log(msg);
}

// A unit without an identifier of its own (the "mid_game" rule) shows the default
// interstitial, so it counts against the default's cap.
std::string AdNetworksManagerCap::ShownIdentifier(AdNetworks::InterstitialAdUnit* unit) {
    if (!unit->identifier.empty()) return unit->identifier;
    // Without a default unit the empty identifier is returned, which GetSaveIdentifier turns into
    // "cnt_unknown".
    AdNetworks::InterstitialAdUnit* fallback = ad()->GetInterstitial("");
    return fallback ? fallback->identifier : unit->identifier;
}

bool AdNetworksManagerCap::ManagerInitialized() {
    auto* manager = AdNetworksManager::instanceIfAny();
    return manager && manager->isInitialized();
}

// ---- life ------------------------------------------------------------------------------

void AdNetworksManagerCap::OnStart() {
    // Comes before the subscriptions, so the first event of a new day is counted after the wipe
    // and not deleted by it.
    CheckReset();
    // The SDK raises these on its own thread; the counting runs on the main thread.
    engine::Ref<AdNetworksManagerCap> self(this);
    // The callback copies `id`, since the reference may be gone when the queued function runs, and
    // `self` is tested there because this object may have been destroyed in between.
    auto onMain = [self](void (AdNetworksManagerCap::*handler)(const std::string&)) {
        return [self, handler](const std::string& id) {
            AllInOneMainThreadDispatcher::Enqueue(std::function<void()>([self, handler, id] {
                if (self) (self.Get()->*handler)(id);
            }));
        };
    };
    auto& callbacks = MaxSdk().Callbacks();
    // The order of the three handles matters: OnDestroy gives them back by index, 0 for the
    // banner, 1 for the interstitial and 2 for the rewarded event.
    _handles.push_back(
        callbacks.Banner.OnAdLoadedEvent.Subscribe(onMain(&AdNetworksManagerCap::OnBannerLoaded)));
    _handles.push_back(
        callbacks.Interstitial.OnAdDisplayedEvent.Subscribe(onMain(&AdNetworksManagerCap::OnInterShowed)));
    _handles.push_back(
        callbacks.Rewarded.OnAdDisplayedEvent.Subscribe(onMain(&AdNetworksManagerCap::OnRewardedShowed)));
}

void AdNetworksManagerCap::OnDestroy() {
    // If OnStart never ran there are no handles, and indexing the vector would read past its end.
    if (_handles.size() == 3) {
        auto& callbacks = MaxSdk().Callbacks();
        callbacks.Banner.OnAdLoadedEvent.Unsubscribe(_handles[0]);
        callbacks.Interstitial.OnAdDisplayedEvent.Unsubscribe(_handles[1]);
        callbacks.Rewarded.OnAdDisplayedEvent.Unsubscribe(_handles[2]);
    }
    _handles.clear();
    AdnetworksManagerExpansionBase::OnDestroy();
}

void AdNetworksManagerCap::OnFrame() {
    timer += engine::Time::deltaTime();
    // Catches a date change in a session that makes no ad request; interstitial and rewarded
    // requests run the check themselves.
    if (timer > TIME_CHECK_RESET) {
        timer = 0;
        CheckReset();
    }
    if (isWipeKeyEnabled && engine::Input::GetKeyUp(engine::Key::space)) {
        Log("Wipe key: the next reset check wipes");
        // 86400 seconds are one day, so the stored time gets yesterday's date and the next
        // CheckReset finds today later. The counters stay until that check runs.
        PlayerPrefsManager::SetDateTime(KEY_TIME, DateTime::UtcNow().AddSeconds(-86400));
    }
}

// ---- counters --------------------------------------------------------------------------

void AdNetworksManagerCap::CheckReset() {
    const DateTime now = DateTime::UtcNow();
    // The presence test uses the key with "_dt" added, while the date calls take the bare key. If
    // this test missed the stored date, every check would restart the day here and never reach the
    // wipe.
    if (!PlayerPrefsManager::HasKey(std::string(KEY_TIME) + "_dt")) {
        // Nothing was ever wiped: the day starts now (otherwise today would be compared
        // with today forever and the counters would never reset).
        PlayerPrefsManager::SetDateTime(KEY_TIME, now);
        PlayerPrefsManager::Save();
        return;
    }
    const DateTime last = PlayerPrefsManager::GetDateTime(KEY_TIME, now);
    // The line shows days of the year, but the decision below compares whole dates: from 31
    // December to 1 January it reads "365 != 1" and the counters are still wiped.
    LogChanged("reset", Num(last.DayOfYear()) + " != " + Num(now.DayOfYear()));
    // Only a later calendar date starts a new day (a year later on the same day of the
    // year too). A clock set back, to an earlier time today or to an earlier day, keeps
    // the counters and the stored date until the clock has passed that date again:
    // stepping the clock back must not buy another day's allowance.
    if (now.Date() > last.Date()) Wipe();
}

// Reads the stored list once; afterwards the copy in memory is the one that is extended and
// written back.
void AdNetworksManagerCap::LoadKeys() {
    if (_keysCache) return;
    std::string text = PlayerPrefsManager::GetString(KEY_KEYSCACHELIST, "");
    // An oversized text is treated as an empty list rather than cut, since a cut could leave half
    // a key at the end.
    if (text.size() > MAX_KEYS_TEXT) text.clear();
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (keys.size() < MAX_KEYS) {
        std::size_t comma = text.find(',', start);
        // "a,b" gives two keys. An empty text gives one empty key, which is why Wipe skips empty
        // entries.
        keys.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    _keysCache = std::move(keys);
}

void AdNetworksManagerCap::Wipe() {
    Log("Wipe");
    LoadKeys();
    // Just the listed keys are deleted, so a counter has to be in the list to be reset.
    for (const auto& key : *_keysCache)
        if (!key.empty()) PlayerPrefsManagerCached::DeleteKey(key);
    // The cache becomes an empty list, not an unset one, so LoadKeys does not read the store again
    // and the next increment starts a new list.
    _keysCache->clear();
    PlayerPrefsManager::DeleteKey(KEY_KEYSCACHELIST);
    PlayerPrefsManager::SetDateTime(KEY_TIME, DateTime::UtcNow());
    PlayerPrefsManager::Save();
}

// Enters the key in the list before writing the count, so that Wipe can find the counter later.
// The list is rewritten only when a key is new; a repeated show changes just the number.
int AdNetworksManagerCap::IncrementShowCounter(const std::string& id) {
    const std::string key = GetSaveIdentifier(id);
    LoadKeys();
    bool known = false;
    for (const auto& k : *_keysCache)
        known = known || k == key;
    if (!known && _keysCache->size() < MAX_KEYS) {
        _keysCache->push_back(key);
        std::string text;
        for (const auto& k : *_keysCache)
            text += k + ",";
        // Cuts the separator left by the loop. A list that began as one empty entry is stored as
        // ",cnt_abfe" and loads again as an empty key and "cnt_abfe".
        while (!text.empty() && text.back() == ',')
            text.pop_back();
        PlayerPrefsManager::SetString(KEY_KEYSCACHELIST, text);
        PlayerPrefsManager::Save();
    }
    int count = PlayerPrefsManagerCached::GetInt(key, 0);
    // Stays at the largest int, because going past it would be signed overflow.
    if (count < std::numeric_limits<int>::max()) ++count;
    PlayerPrefsManagerCached::SetInt(key, count);
    return count;
}

void AdNetworksManagerCap::OnBannerLoaded(const std::string& id) {
    const int count = IncrementShowCounter(id);
    const int cap = GetCapCount(id);
    Log("Banner " + id + " showed " + Num(count) + " times! Cap: " + Num(cap));
    // The new count already includes this load, so with a cap of 3 the first three loads stay and
    // the fourth hides the banner.
    if (count > cap) {
        Log("Hide banner " + id + " due to its cap! " + Num(cap));
        ad()->HideBanner();
    }
}

// Only counts and logs: the ad is already on screen, so the cap takes effect at the next request.
void AdNetworksManagerCap::OnInterShowed(const std::string& id) {
    const int count = IncrementShowCounter(id);
    Log("Inter " + id + " showed " + Num(count) + " times! Cap: " + Num(GetCapCount(id)));
}

void AdNetworksManagerCap::OnRewardedShowed(const std::string& id) {
    const int count = IncrementShowCounter(id);
    Log("Rewarded " + id + " showed " + Num(count) + " times! Cap: " + Num(GetCapCount(id)));
}

// ---- the capped operations -------------------------------------------------------------

void AdNetworksManagerCap::ShowBanner(const std::string& identifier, const std::string& placement,
                                      bool isForced) {
    if (!ManagerInitialized()) {
        engine::Ref<AdNetworksManagerCap> self(this);
        // Tries again every 3 seconds until the manager is initialised. The strings are captured
        // by value because the caller's references do not last that long.
        Coroutines::ActionDelayed(
            [self, identifier, placement, isForced] {
                if (self) self->ShowBanner(identifier, placement, isForced);
            },
            BANNER_RETRY_SECONDS);
        return;
    }
    AdNetworks::BannerAdUnit* unit = ad()->GetBanner(identifier);
    if (!unit) return;
    const std::string& id = unit->identifier;
    const int count = GetCount(id), cap = GetCapCount(id);
    if (count >= BANNER_CAP_FIXED) {
        Log("Can't show banner " + id + " cuz cap " + Num(cap));
        return;
    }
    Log("Showing banner " + id + " with counter " + Num(count) + " ... cap: " + Num(cap));
    ad()->ShowBanner(identifier, placement, isForced);
}

void AdNetworksManagerCap::ShowInterstitial(const std::string& identifier) {
    ShowInterstitial(nullptr, identifier);
}

void AdNetworksManagerCap::ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) {
    if (!ManagerInitialized()) return;
    // Must come before the count is read, or the first request of a new day would be measured
    // against yesterday's count.
    CheckReset();
    AdNetworks::InterstitialAdUnit* unit = ad()->GetInterstitial(identifier);
    if (!unit) return;
    const std::string id = ShownIdentifier(unit);
    const int count = GetCount(id), cap = GetCapCount(id);
    // With a cap of 3, counts 0, 1 and 2 pass and 3 is refused. The count is not raised here but
    // in OnInterShowed, so a request that displays nothing uses up none of the allowance.
    if (count < cap) {
        Log("Showing inter " + id + " with counter " + Num(count) + " ... cap: " + Num(cap));
        if (onAdClosed)
            ad()->ShowInterstitial(std::move(onAdClosed), identifier);
        else
            ad()->ShowInterstitial(identifier);
    } else {
        Log("Can't show inter " + id + " cuz cap " + Num(cap));
    }
}

void AdNetworksManagerCap::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                             const std::string& identifier, bool, const std::string&,
                                             std::function<void()>) {
    if (!ManagerInitialized()) {
        // Answers false right away, since no ad will follow that could report a result.
        if (onRewardVideoWatched) onRewardVideoWatched(false);
        return;
    }
    CheckReset();
    AdNetworks::RewardedAdUnit* unit = ad()->GetRewardedVideo(identifier);
    if (!unit) {
        if (onRewardVideoWatched) onRewardVideoWatched(false);
        return;
    }
    const std::string& id = unit->identifier;
    const int count = GetCount(id), cap = GetCapCount(id);
    if (count < cap) {
        Log("Showing rewardedVideo " + id + " with counter " + Num(count) + " ... cap: " + Num(cap));
        ad()->ShowRewardedVideo(std::move(onRewardVideoWatched), identifier, false, "", nullptr);
    } else {
        Log("Can't show rewarded " + id + " cuz cap " + Num(cap));
    }
}

bool AdNetworksManagerCap::IsInterstitialLoaded(const std::string& identifier) {
    CheckReset();
    AdNetworks::InterstitialAdUnit* unit = ad()->GetInterstitial(identifier);
    if (!unit) return false;
    const std::string id = ShownIdentifier(unit);
    const int cap = GetCapCount(id);
    // The same test as in ShowInterstitial, so an ad the cap would refuse is not reported as
    // ready. The manager gets the caller's identifier, not the resolved one, and makes its own
    // choice of unit.
    if (GetCount(id) < cap) return ad()->IsInterstitialLoaded(identifier);
    Log("Inter " + id + " not loaded cuz cap " + Num(cap));
    return false;
}

bool AdNetworksManagerCap::IsRewardedVideoReady(const std::string& identifier) {
    // Goes through RewardedVideoLoaded so that both queries give the same capped answer.
    return RewardedVideoLoaded(identifier);
}

bool AdNetworksManagerCap::RewardedVideoLoaded(const std::string& name) {
    CheckReset();
    AdNetworks::RewardedAdUnit* unit = ad()->GetRewardedVideo(name);
    if (!unit) {
        Log("CANT FOUND UNIT " + name);
        return false;
    }
    const std::string& id = unit->identifier;
    const int cap = GetCapCount(id);
    if (GetCount(id) < cap) {
        const bool loaded = ad()->RewardedVideoLoaded(name);
        LogChanged("rewarded", std::string("Rewarded is ") + (loaded ? "True" : "False"));
        return loaded;
    }
    Log("Rewarded " + id + " not loaded cuz cap " + Num(cap));
    return false;
}
