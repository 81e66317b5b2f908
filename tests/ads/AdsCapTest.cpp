// The daily show caps in front of the ads manager: counter keys, the remote cap per
// unit, the reset at the next UTC date, counts across a restart.
#include "ads/AdsFixture.h"

#include "analytics/FirebaseRemoteConfigController.h"
#include "core/PlayerPrefsManager.h"
#include "core/PlayerPrefsManagerCached.h"
#include "engine/input/Input.h"
#include "engine/net/Network.h"
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"

#include <chrono>
#include <fstream>
#include <map>

namespace ads_test {
namespace {

using namespace std::chrono;
using engine::sdk::RemoteConfigStandIn;

class AdsCapTest : public AdsFixture {
  protected:
    // 10:00 UTC on 24 December leaves room on both sides of the date: 13 h 59 min later is still
    // the 24th, and two more minutes make it 00:01 on the 25th.
    system_clock::time_point now = sys_days{year{2026} / 12 / 24} + hours{10};

    void SetUp() override {
        AdsFixture::SetUp();
        withAnalytics = true;
        // The lambda reads `now` at every call, so a test moves time by assigning the field,
        // without installing the clock again.
        engine::Network::SetUtcClock([this] { return now; });
        RemoteConfigStandIn::Instance().Reset();
        FirebaseRemoteConfigController::ResetStatics();
    }
    // The remote caps the next launch fetches.
    void Caps(const std::map<std::string, int>& caps) {
        engine::Json values = engine::Json::object();
        // Caps travel as text: a cap of 2 is written as the string "2" under the prefix plus the
        // unit's identifier.
        for (auto& [id, cap] : caps)
            values["adShowCap_" + id] = std::to_string(cap);
        std::ofstream(dir / "remote.json") << values.dump();
        engine::sdk::RemoteConfigStandInConfig source;
        source.source = "remote.json";
        source.baseFolder = dir.path();
        source.fetchSeconds = 0;
        RemoteConfigStandIn::Instance().Configure(source);
    }
    void TearDown() override {
        AdsFixture::TearDown();
        RemoteConfigStandIn::Instance().Reset();
        FirebaseRemoteConfigController::ResetStatics();
        // The installed clock captures this fixture, so it has to go before the fixture is
        // destroyed.
        engine::Network::SetUtcClock(nullptr);
    }
    // The shipped layer with interstitials allowed at any time.
    void LaunchCapped(const std::map<std::string, int>& caps = {{INTER_ID, 2}}) {
        AdsLayerConfig config = ShippedConfig();
        // This reference points into the record that `config` holds, so the edits must come before
        // Launch takes the config.
        IntervalsSetting& rule = config.record->_interstitialUnits.adUnit()->intervals.intervals;
        rule.delayFirst = 0;
        rule.isRemoteFirst = false;
        rule.delayBetweenAds = 0;
        rule.isRemote = false;
        Caps(caps);
        Launch(config);
        // A failed ASSERT here leaves only this helper: the test is marked failed, but its body
        // runs on after the call.
        ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    }
    // Dereferences without a null check, so call it only after a launch has created the caps
    // manager.
    AdNetworksManagerCap& cap() { return *AdNetworksManagerCap::instanceIfAny(); }
    // Asks for the game-over interstitial; true when the SDK was asked to show one.
    bool ShowInterstitial() {
        const int before = sdk().showRequests();
        IAdnetworksManager::Current()->ShowInterstitial("");
        if (!PassThroughAd(20)) return false;
        // Waits for the next ad to load, so that a refusal of the following call comes from the
        // cap and not from an empty unit.
        Until([&] { return inter().loadStatus() == Status::loaded; });
        return sdk().showRequests() > before;
    }
    // Reads the store directly under the prefixed key; -1 tells a deleted counter from one that
    // holds 0.
    int Stored(const std::string& key) { return engine::PrefsStore::Current().GetInt("__" + key, -1); }
};

TEST_F(AdsCapTest, CounterKeysUseFourCharactersOfTheIdentifier) {
    EXPECT_EQ(AdNetworksManagerCap::GetSaveIdentifier("ab12xyz21"), "cnt_ab12");
    // The expected keys fit the first two characters followed by the last two in reverse: "ab9921"
    // gives "ab" and "12", and so does "ab12xyz21". With "xy" the two pairs overlap and give
    // "xyyx".
    EXPECT_EQ(AdNetworksManagerCap::GetSaveIdentifier("ab9921"), "cnt_ab12") << "shares the counter";
    EXPECT_EQ(AdNetworksManagerCap::GetSaveIdentifier("a"), "cnt_unknown");
    EXPECT_EQ(AdNetworksManagerCap::GetSaveIdentifier(""), "cnt_unknown");
    EXPECT_EQ(AdNetworksManagerCap::GetSaveIdentifier("xy"), "cnt_xyyx");
}

TEST_F(AdsCapTest, TheThirdInterstitialIsRefusedUntilTheNextUtcDayAndCountsOutliveARestart) {
    testing_support::LogCapture log;
    LaunchCapped();
    ASSERT_EQ(IAdnetworksManager::Current(), &cap()) << "the game talks to the caps";
    EXPECT_TRUE(PlayerPrefsManager::HasKey("adnmc_time_dt")) << "the first reset check starts the day";
    EXPECT_TRUE(ShowInterstitial());
    EXPECT_TRUE(ShowInterstitial());
    EXPECT_EQ(AdNetworksManagerCap::GetCount(INTER_ID), 2);
    EXPECT_TRUE(log.Has(std::string("###ADSCOUNTER Inter ") + INTER_ID + " showed 2 times! Cap: 2"));
    EXPECT_FALSE(ShowInterstitial());
    EXPECT_TRUE(log.Has(std::string("###ADSCOUNTER Can't show inter ") + INTER_ID + " cuz cap 2"));
    EXPECT_FALSE(cap().IsInterstitialLoaded("")) << "capped units read as not loaded";
    EXPECT_EQ(engine::PrefsStore::Current().GetString("__adnmc_keys", ""), ",cnt_zx10,cnt_zx20")
        << "first extended from an empty list (the banner counts first)";

    // A restart the same day: the counts hold.
    now += hours{13} + minutes{59}; // 23:59
    LaunchCapped();
    EXPECT_EQ(AdNetworksManagerCap::GetCount(INTER_ID), 2);
    EXPECT_FALSE(cap().IsInterstitialLoaded(""));

    // Past midnight UTC the next reset check wipes.
    now += minutes{2};
    // No CheckReset call or frame comes between the clock change and this query, so the query
    // itself has to trigger the wipe that the next lines look for.
    EXPECT_TRUE(cap().IsInterstitialLoaded(""));
    EXPECT_EQ(Stored("cnt_zx20"), -1) << "the counter was deleted";
    EXPECT_FALSE(PlayerPrefsManager::HasKey("adnmc_keys"));
    EXPECT_TRUE(ShowInterstitial()) << "the next UTC day the unit shows again";
    EXPECT_EQ(AdNetworksManagerCap::GetCount(INTER_ID), 1);
}

TEST_F(AdsCapTest, OnlyALaterCalendarDateWipes) {
    struct Case {
        const char* what;
        system_clock::duration move;
        bool wipes;
    };
    // From 24 December 10:00, 13 hours lead to 23:00 on the same date and 24 hours to the 25th.
    // 365 days lead to 24 December 2027, which a comparison of month and day alone would miss.
    const std::vector<Case> cases = {
        {"later the same day", hours{13}, false},
        {"the next day", hours{24}, true},
        {"a day back", -hours{24}, false},
        {"an hour back, the same date", -hours{1}, false},
        {"a year later, the same day of the year", days{365}, true},
    };
    LaunchCapped();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = now;
        cap().CheckReset();
        cap().IncrementShowCounter(INTER_ID);
        // At least 1 rather than exactly 1, because a case that does not wipe leaves its count to
        // the next one: the second case starts with 1 and reaches 2.
        ASSERT_GE(AdNetworksManagerCap::GetCount(INTER_ID), 1);
        // Start every case right after a wipe at `start`.
        PlayerPrefsManager::SetDateTime("adnmc_time", DateTime::FromSystemClock(start));
        now = start + c.move;
        cap().CheckReset();
        EXPECT_EQ(AdNetworksManagerCap::GetCount(INTER_ID) == 0, c.wipes);
        // Clock and stored time both go back to the start, so a date stored while the clock was
        // moved cannot affect the next case.
        now = start;
        PlayerPrefsManager::SetDateTime("adnmc_time", DateTime::FromSystemClock(start));
    }
}

TEST_F(AdsCapTest, ABannerLoadedMoreOftenThanItsCapIsHiddenAndRequestsWaitForTheManager) {
    testing_support::LogCapture log;
    // A short refresh makes the banner load repeatedly, so the count passes the cap of 1 within
    // the wait below.
    sdkConfig.bannerRefreshSeconds = 2;
    Caps({{BANNER_ID, 1}});
    Launch(ShippedConfig(), false);
    IAdnetworksManager::Current()->ShowBanner("", "", false); // before the manager is up: retried
    WaitInitialised();
    ASSERT_TRUE(Until([&] { return sdk().bannerShowing() == BANNER_ID; }, 10));
    ASSERT_TRUE(Until([&] { return AdNetworksManagerCap::GetCount(BANNER_ID) >= 2; }, 10));
    h->Frames(2);
    EXPECT_TRUE(log.Has(std::string("###ADSCOUNTER Hide banner ") + BANNER_ID + " due to its cap! 1"));
    EXPECT_EQ(sdk().bannerShowing(), "");
    // Rewarded before the manager is up answers false at once.
    ResetStatics();
    Launch(ShippedConfig(), false);
    // `reward` starts as true, so the false expected below can only have come from the callback.
    // No frame runs in between, so the answer must arrive inside the call.
    bool answered = false, reward = true;
    IAdnetworksManager::Current()->ShowRewardedVideo([&](bool r) { answered = true, reward = r; }, "", false,
                                                     "", nullptr);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(reward);
}

// Cap N for each unit type: the N-th show is allowed, the (N+1)-th refused, and the
// refusal reaches the game (no ad, no reward, "not loaded").
TEST_F(AdsCapTest, EachUnitTypesCapAllowsTheNthShowAndRefusesTheNext) {
    testing_support::LogCapture log;
    LaunchCapped({{INTER_ID, 2}, {REWARD_ID, 2}, {BANNER_ID, 2}});
    IAdnetworksManager& game = *IAdnetworksManager::Current();
    ASSERT_EQ(&game, &cap());

    // Rewarded, cap 2: two rewarded videos pay, the third is not shown and pays nothing.
    int results = 0, rewards = 0;
    auto watch = [&] {
        const int before = sdk().showRequests();
        game.ShowRewardedVideo(
            [&](bool r) {
                ++results;
                rewards += r ? 1 : 0;
            },
            "", false, "", nullptr);
        PassThroughAd(20);
        Until([&] { return rewarded().loadStatus() == Status::loaded; });
        return sdk().showRequests() > before;
    };
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(game.RewardedVideoLoaded("")) << "below the cap";
        EXPECT_TRUE(watch());
        EXPECT_EQ(AdNetworksManagerCap::GetCount(REWARD_ID), n);
    }
    EXPECT_EQ(results, 2);
    EXPECT_EQ(rewards, 2);
    EXPECT_FALSE(game.RewardedVideoLoaded("")) << "at the cap";
    EXPECT_FALSE(watch());
    // The callback is not run at all for the capped request; a call with false would have raised
    // `results` to 3.
    EXPECT_EQ(results, 2) << "a capped request pays nothing";
    EXPECT_TRUE(log.Has(std::string("###ADSCOUNTER Can't show rewarded ") + REWARD_ID + " cuz cap 2"));

    // Interstitial, cap 2, through the same caps: the loaded check follows the count.
    for (int n = 1; n <= 2; ++n) {
        EXPECT_TRUE(game.IsInterstitialLoaded("")) << n;
        EXPECT_TRUE(ShowInterstitial()) << n;
    }
    EXPECT_FALSE(game.IsInterstitialLoaded(""));
    EXPECT_FALSE(ShowInterstitial());

    // Banner, cap 2: every load event counts; the 2nd load keeps it up, the 3rd hides it.
    game.ShowBanner("", "", false);
    ASSERT_TRUE(Until([&] { return sdk().bannerShowing() == BANNER_ID; }, 5));
    auto loaded = [&] {
        // The event is raised through the SDK's own thread path, and the frames after it let the
        // game side handle it before the checks.
        sdk().PostOnSdkThread(
            [] { MaxSdkStandIn::Instance().Callbacks().Banner.OnAdLoadedEvent.Raise(BANNER_ID); });
        h->Frames(3);
    };
    // The banner may have counted loads already, so the loop goes on from the present count: from
    // 1 it runs once, for n = 2.
    const int start = AdNetworksManagerCap::GetCount(BANNER_ID);
    // With a count of 2 or more the loop below would not run, and nothing would show that a load
    // at the cap keeps the banner up.
    ASSERT_LT(start, 2) << "room below the cap for the loads that keep the banner up";
    for (int n = start + 1; n <= 2; ++n) {
        loaded();
        EXPECT_EQ(AdNetworksManagerCap::GetCount(BANNER_ID), n);
        EXPECT_EQ(sdk().bannerShowing(), BANNER_ID) << "load " << n << " of cap 2";
    }
    loaded();
    EXPECT_EQ(AdNetworksManagerCap::GetCount(BANNER_ID), 3);
    EXPECT_EQ(sdk().bannerShowing(), "") << "the 3rd load is over the cap";
}

// The banner's own threshold is the fixed 999 shows, not the remote cap.
TEST_F(AdsCapTest, ABannerShowsUpTo998CountsAndNotAt999) {
    LaunchCapped();
    IAdnetworksManager& game = *IAdnetworksManager::Current();
    const std::string key = AdNetworksManagerCap::GetSaveIdentifier(BANNER_ID);
    for (auto [count, shows] : {std::pair{998, true}, {999, false}}) {
        SCOPED_TRACE(count);
        // Each pass starts with no banner up; otherwise the one shown at 998 could still be there
        // when 999 is checked.
        game.HideBanner();
        h->Frames(2);
        ASSERT_EQ(sdk().bannerShowing(), "");
        // Writes the count straight to the unit's key, which spares the test hundreds of load
        // events.
        PlayerPrefsManagerCached::SetInt(key, count);
        game.ShowBanner("", "", false);
        h->Frames(5);
        EXPECT_EQ(sdk().bannerShowing() == BANNER_ID, shows);
    }
}

TEST_F(AdsCapTest, TheWipeKeyWorksOnlyWhenConfigured) {
    LaunchCapped();
    cap().IncrementShowCounter(INTER_ID);
    // Presses and releases space in separate frames, then runs the reset check. The clock stands
    // still, so a wipe here can only come from the key.
    auto release = [&] {
        engine::Input::Push({engine::InputEvent::Type::keyDown, {}, engine::Key::space});
        h->Frames(1);
        engine::Input::Push({engine::InputEvent::Type::keyUp, {}, engine::Key::space});
        h->Frames(1);
        cap().CheckReset();
    };
    release();
    EXPECT_EQ(AdNetworksManagerCap::GetCount(INTER_ID), 1) << "off in the shipped data";
    cap().isWipeKeyEnabled = true;
    release();
    EXPECT_EQ(AdNetworksManagerCap::GetCount(INTER_ID), 0);
}

} // namespace
} // namespace ads_test
