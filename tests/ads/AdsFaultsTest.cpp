// Faults the ads layer must survive: every way a full-screen ad can end leaves the
// game playable, a failing SDK is not asked more often than the retry rules allow,
// and records come and go without leaving anything behind.
#include "ads/AdsFixture.h"

#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <fstream>
#include <optional>

namespace ads_test {
namespace {

using testing_support::LogCapture;

class AdsFaultsTest : public AdsFixture {
  protected:
    // Playable: the clock runs as before, no spinner or ad is up, and the unit loads again.
    void ExpectPlayable(AdUnit& unit, float timeScale) {
        EXPECT_FALSE(covered());
        auto* popup = LoadingScreenPopup::instance();
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(popup->State()) << "no spinner left up";
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), timeScale);
        EXPECT_TRUE(Until([&] { return unit.loadStatus() == Status::loaded; }, 20)) << "the unit loads again";
    }
};

TEST_F(AdsFaultsTest, EveryEndOfAFullScreenAdLeavesTheGamePlayable) {
    struct Case {
        const char* what;
        bool interstitial;
        std::function<void(AdsFaultsTest&)> arrange; // before the show request
        std::function<void(AdsFaultsTest&)> during;  // once the request was made
        bool value;                                  // the rewarded result
        int closes;                                  // the interstitial's close callbacks
        // The unit's status right after `showing` (`loaded`: never shown; none: not looked at).
        std::optional<Status> after;
    };
    const std::vector<Case> cases = {
        {"shown and closed", false, [](AdsFaultsTest&) {}, [](AdsFaultsTest& t) { t.PassThroughAd(); }, true,
         0, Status::none},
        {"interstitial shown and closed", true, [](AdsFaultsTest&) {},
         [](AdsFaultsTest& t) { t.PassThroughAd(); }, false, 1, Status::none},
        {"interstitial closed, then a stray hidden event", true, [](AdsFaultsTest&) {},
         [](AdsFaultsTest& t) {
             t.PassThroughAd();
             t.h->Frames(3);
             t.sdk().PostOnSdkThread(
                 [] { MaxSdkStandIn::Instance().Callbacks().Interstitial.OnAdHiddenEvent.Raise(INTER_ID); });
             t.h->Frames(3);
         },
         false, 1, Status::none},
        {"failed to display", false, [](AdsFaultsTest& t) { t.sdkConfig.showFailureRate = 1; },
         [](AdsFaultsTest& t) { t.Seconds(1); }, false, 0, Status::failed},
        {"interstitial failed to display", true, [](AdsFaultsTest& t) { t.sdkConfig.showFailureRate = 1; },
         [](AdsFaultsTest& t) { t.Seconds(4); }, false, 0, Status::failed},
        {"spinner gives up", false, [](AdsFaultsTest&) {},
         [](AdsFaultsTest& t) {
             // The ad stops reading as loaded between the request and the hand-over.
             t.rewarded().isNotReadyDebug = true;
             t.Seconds(6);
             t.rewarded().isNotReadyDebug = false;
         },
         false, 0, Status::loaded},
        {"not allowed at the hand-over", false, [](AdsFaultsTest&) {},
         [](AdsFaultsTest& t) {
             t.allowed = false;
             t.manager().AddAdsAllowChecker([&t] { return t.allowed; });
             t.Seconds(1);
             EXPECT_EQ(t.rewarded().loadStatus(), Status::none) << "back to none, not stuck in showing";
             t.allowed = true;
         },
         false, 0, Status::none},
        {"interstitial not allowed at the hand-over", true, [](AdsFaultsTest&) {},
         [](AdsFaultsTest& t) {
             t.allowed = false;
             t.manager().AddAdsAllowChecker([&t] { return t.allowed; });
             t.Seconds(4);
             EXPECT_EQ(t.inter().loadStatus(), Status::none) << "back to none, not stuck in showing";
             t.allowed = true;
         },
         false, 0, Status::none},
        {"manager reset during the show", false, [](AdsFaultsTest&) {},
         [](AdsFaultsTest& t) {
             t.Until([&] { return t.covered(); });
             t.manager().Reset();
             t.PassThroughAd();
             t.manager().Initialize(t.manager().SettingsDefault(), true);
         },
         false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStatics();
        allowed = true;
        sdkConfig = {};
        sdkConfig.initSeconds = 0.5;
        sdkConfig.latencySeconds = 0.5;
        sdkConfig.adSeconds = 2;
        sdkConfig.autoClose = true;
        sdkConfig.bannerRefreshSeconds = 0;
        c.arrange(*this);
        AdsLayerConfig config = ShippedConfig();
        // Interstitials may show at once here.
        config.record->_interstitialUnits.adUnit()->intervals.intervals = {};
        Launch(config);
        ASSERT_TRUE(Until([&] { return AllLoaded(); }));
        engine::Time::SetTimeScale(0.5f);
        AdUnit& shownUnit = c.interstitial ? static_cast<AdUnit&>(inter()) : static_cast<AdUnit&>(rewarded());
        std::vector<Status> statuses;
        const int subscription =
            shownUnit.onStatusChanged.Subscribe([&](Status st) { statuses.push_back(st); });
        int results = 0, closes = 0;
        bool value = !c.value;
        if (c.interstitial) {
            manager().ShowInterstitial([&] { ++closes; }, "");
        } else {
            manager().ShowRewardedVideo(
                [&](bool v) {
                    ++results;
                    value = v;
                },
                "", false, "", nullptr);
        }
        c.during(*this);
        h->Frames(3);
        // A fresh engine's units always load: the later steps must find the first usable.
        sdk().Configure([&] {
            auto cfg = sdkConfig;
            cfg.showFailureRate = 0;
            return cfg;
        }());
        if (!c.interstitial) {
            EXPECT_EQ(results, 1) << "the rewarded result arrives exactly once";
            EXPECT_EQ(value, c.value) << "the rewarded result's value";
        } else {
            EXPECT_EQ(closes, c.closes) << "the close callback runs once for an ad that closed";
        }
        AdUnit& unit = c.interstitial
                           ? static_cast<AdUnit&>(*manager().adUnitsCurrent()->_interstitialUnits.adUnit())
                           : static_cast<AdUnit&>(*manager().adUnitsCurrent()->_rewardedVideoUnits.adUnit());
        ExpectPlayable(unit, 0.5f);
        shownUnit.onStatusChanged.Unsubscribe(subscription);
        const auto shown = std::find(statuses.begin(), statuses.end(), Status::showing);
        if (c.after == Status::loaded) {
            EXPECT_EQ(shown, statuses.end()) << "never shown";
        } else if (c.after) {
            ASSERT_NE(shown, statuses.end()) << "shown";
            ASSERT_NE(shown + 1, statuses.end()) << "and left `showing`";
            EXPECT_EQ(shown[1], *c.after) << "the status the show ended in";
        }
    }
}

// An SDK that never fills, or always fails, is asked no more often than the rules
// allow: after a failure 5 s of real time pass before the next load (plus the load's
// own latency); a rewarded load asks twice.
TEST_F(AdsFaultsTest, AFailingSdkIsNotStormedWithRequests) {
    for (const char* mode : {"no fill", "load failures"}) {
        SCOPED_TRACE(mode);
        ResetStatics();
        sdkConfig.latencySeconds = 0.5;
        sdkConfig.fillRate = std::string(mode) == "no fill" ? 0 : 1;
        sdkConfig.loadFailureRate = std::string(mode) == "no fill" ? 0 : 1;
        Launch();
        const double hour = 3600;
        Seconds(hour);
        const double cycle = 5 + sdkConfig.latencySeconds;
        const int maxLoads = static_cast<int>(hour / cycle) + 2;
        EXPECT_LE(sdk().loadRequests(INTER_ID), maxLoads);
        EXPECT_LE(sdk().loadRequests(REWARD_ID), 2 * maxLoads);
        EXPECT_LE(sdk().loadRequests(BANNER_ID), maxLoads);
        EXPECT_GE(sdk().loadRequests(INTER_ID), maxLoads - 10) << "it keeps trying";
        EXPECT_NE(inter().loadStatus(), Status::loaded);
    }
}

TEST_F(AdsFaultsTest, RefusedLoadsRetryEveryTwoSecondsWithoutAskingTheSdk) {
    Launch();
    allowed = false;
    manager().AddAdsAllowChecker([&] { return allowed; });
    manager().Reset();
    LogCapture log;
    manager().Initialize(manager().SettingsDefault(), true);
    Seconds(60);
    EXPECT_EQ(sdk().loadRequests(INTER_ID), 0);
    const int retries = log.Count("interstitial : Retry Load after a 2 seconds...");
    EXPECT_GE(retries, 28);
    EXPECT_LE(retries, 31);
    allowed = true;
    EXPECT_TRUE(Until([&] { return inter().loadStatus() == Status::loaded; }, 10));
}

// A faulty value in the ads file keeps its default and the message names the key and
// the range as a person wrote it.
TEST_F(AdsFaultsTest, AFaultyValueInTheAdsFileKeepsItsDefaultWithAReadableMessage) {
    testing_support::TempDir dir;
    const auto file = dir / "ads.json";
    {
        std::ofstream out(file);
        out << R"({"spinner": {"timeAdsBreakCounting": 99, "adsBreakCountingTicks": 2.5, "isTimeStop": 3}})";
    }
    const AdsLayerConfig defaults;
    LogCapture log;
    const AdsLayerConfig config = AdsLayerConfig::Load(file, *settings);
    EXPECT_EQ(config.spinnerCounting, defaults.spinnerCounting);
    EXPECT_EQ(config.spinnerTicks, defaults.spinnerTicks);
    EXPECT_EQ(config.spinnerTimeStop, defaults.spinnerTimeStop);
    EXPECT_TRUE(log.Has("\"spinner.timeAdsBreakCounting\" must be a number in 0..30; the default is kept"));
    EXPECT_TRUE(log.Has("\"spinner.adsBreakCountingTicks\" must be a whole number in 0..30"));
    EXPECT_TRUE(log.Has("\"spinner.isTimeStop\" must be true or false"));
}

// A thousand records are initialised and disposed: every subscription to the SDK
// goes, nothing stays queued for the units, and (under LSan) nothing leaks.
TEST_F(AdsFaultsTest, InitialisingAndDisposingRecordsLeavesNothingBehind) {
    Launch();
    auto& rewardedEvents = sdk().Callbacks().Rewarded.OnAdLoadedEvent;
    auto& bannerEvents = sdk().Callbacks().Banner.OnAdLoadedEvent;
    const std::size_t rewardedBefore = rewardedEvents.Count(), bannerBefore = bannerEvents.Count();
    std::weak_ptr<AdsSettings> last;
    for (int i = 0; i < 1000; ++i) {
        auto record = AdsLayerConfig::LoadRecord(AdsLayerConfig::DefaultFile(), *settings);
        record->Initialize(true, &manager());
        if (i % 100 == 0) h->Frames(2);
        record->Dispose();
        last = record;
    }
    h->Frames(120);
    EXPECT_TRUE(last.expired()) << "no task keeps a record alive";
    EXPECT_EQ(rewardedEvents.Count(), rewardedBefore);
    EXPECT_EQ(bannerEvents.Count(), bannerBefore);
    EXPECT_EQ(engine::MainThreadQueueSize(), 0u);
}

} // namespace
} // namespace ads_test
