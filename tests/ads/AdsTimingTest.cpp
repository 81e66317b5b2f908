// The interstitial timing rules, the first-launch date and the placement text.
#include "ads/AdsFixture.h"

#include "analytics/RemoteConfigTestSupport.h"
#include "engine/net/Network.h"

#include <fstream>

namespace ads_test {
namespace {

// These tests exercise the timing rules, remote delays, first-launch date and placement text
// directly, with an engine for the clock but without building the ads layer. A rule's answer
// depends on its own delays, on the static clocks of AdsIntervals and on the static flag that says
// whether an ad was shown before. That static state is shared by all the tests and is cleared by
// the base fixture. The base setup must run before the engine is created, and the engine must be
// destroyed before the base teardown, so that the preference store is current for the engine's
// whole life.
class AdsTimingTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        testing_support::ResetAnalyticsBackend();
        h = std::make_unique<testing_support::HeadlessEngine>();
    }
    void TearDown() override {
        h.reset();
        testing_support::ResetAnalyticsBackend();
        AdsFixture::TearDown();
    }
    IntervalsSetting Rule(float between, float first) {
        IntervalsSetting r;
        r.delayBetweenAds = between;
        r.delayFirst = first;
        return r;
    }
};

// (delayBetweenAds, delayFirst, shown once before, seconds since start, seconds since
// the last full-screen ad or -1 for none) → allowed. The engine steps by 0.25 s here, a
// step binary floating point holds exactly, so "exactly 60 s" is 60 s to the
// nanosecond and the inclusive comparisons are seen at their boundary.
TEST_F(AdsTimingTest, IntervalRulesCountFromTheStartAndTheLastFullScreenAdInclusively) {
    struct Case {
        const char* what;
        float between, first;
        bool shownOnce;
        double sinceStart, sinceLastAd;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"first delay -1: the normal delay applies before the first", 30, -1, false, 29.5, -1, false},
        {"first delay -1, exactly 30 s in", 30, -1, false, 30, -1, true},
        {"first delay 0 allows at once", 60, 0, false, 0, -1, true},
        {"first delay 5, half a second early", 60, 5, false, 4.5, -1, false},
        {"first delay 5, exactly 5 s in", 60, 5, false, 5, -1, true},
        {"after the first, half a second short of 60 s since the last ad", 60, 0, true, 100, 59.5, false},
        {"after the first, exactly 60 s since the last ad", 60, 0, true, 100, 60, true},
        {"a rewarded video closed 10 s ago blocks a 30 s delay", 30, -1, true, 300, 10, false},
        {"the start counts too: half a second short", 30, 5, true, 29.5, -1, false},
        {"the start counts too: exactly 30 s", 30, 5, true, 30, -1, true},
        {"an ad closed at the start: both clocks at exactly 30 s", 30, 5, true, 30, 30, true},
    };
    engine::EngineConfig cfg;
    cfg.headlessStep = 0.25f;
    // The cast truncates, so times in the table must be multiples of the step: 29.5 s is 118
    // frames of 0.25 s, while 29.6 s would also give 118.
    auto run = [&](double seconds) { h->Frames(static_cast<int>(seconds / cfg.headlessStep)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clocks and the flag are static, so without this a case would start with the times of
        // the one before.
        ResetStatics();
        h = std::make_unique<testing_support::HeadlessEngine>(cfg);
        IntervalsSettings::isShowedOnce = c.shownOnce;
        IntervalsSetting rule = Rule(c.between, c.first);
        AdsIntervals::Initialize(); // the start of the run: before the first frame
        if (c.sinceLastAd >= 0) {
            // The ad is placed so that both clocks end on the wanted values. For 100 s and 59.5 s,
            // 162 frames run, the ad is noted, and 238 more follow: 400 frames, or 100 s, since
            // the start.
            run(c.sinceStart - c.sinceLastAd);
            AdsIntervals::OnAdsWatch();
            run(c.sinceLastAd);
        } else {
            run(c.sinceStart);
        }
        // An exact comparison on purpose: a drift of the clock would move the boundary cases to
        // the wrong side, and this tells such a drift from a wrong rule.
        EXPECT_EQ(AdsIntervals::secondsAfterInit(), c.sinceStart) << "the clocks are exact";
        EXPECT_EQ(rule.isAllowedToShow(), c.allowed);
    }
}

TEST_F(AdsTimingTest, RemoteDelaysApplyOnceFetchedWithCustomKeysFirst) {
    // With the flag off the remote value is ignored: this one still gives 30 after the fetch,
    // although the fetched file holds 45 for its key.
    RemoteInterval plain("inter_delay", false, "", 30);
    RemoteInterval remote("inter_delay", true, "", 30);
    RemoteInterval custom("first_inter_delay", true, "my_first", 30);
    EXPECT_EQ(custom.remoteDelayKeyCurrent(), "my_first");
    EXPECT_EQ(remote.remoteDelayKeyCurrent(), "inter_delay");
    EXPECT_FLOAT_EQ(remote.Delay(), 30) << "not fetched yet";
    // Fetched: the remote value, or the configured delay when the key is absent.
    std::ofstream(dir / "remote.json") << R"({"inter_delay": "45", "my_first": "7"})";
    engine::sdk::RemoteConfigStandInConfig source;
    // The name is relative to the base folder, here the test's temp folder. The source must be
    // configured before the launch steps start the fetch.
    source.source = "remote.json";
    source.baseFolder = dir.path();
    engine::sdk::RemoteConfigStandIn::Instance().Configure(source);
    h->scene().CreateObject("FirebaseInitializer")->AddComponent<FirebaseInitializer>();
    testing_support::StartLaunchSteps();
    // (Asking for a delay above already brought the controller into being.)
    auto* remoteConfig = FirebaseRemoteConfigController::instance();
    // Waiting for the backend thread after each frame lets the fetch progress with the frames
    // instead of depending on the machine's speed. The limit of 600 turns a fetch that never
    // completes into a failed assertion.
    for (int i = 0; i < 600 && !remoteConfig->isUpdated(); ++i) {
        h->Frames(1);
        engine::sdk::BackendThread::WaitIdle();
    }
    ASSERT_TRUE(remoteConfig->isUpdated());
    EXPECT_FLOAT_EQ(plain.Delay(), 30);
    EXPECT_FLOAT_EQ(remote.Delay(), 45);
    // The file has no first_inter_delay, so 7 can only have come from the custom key.
    EXPECT_FLOAT_EQ(custom.Delay(), 7);
    RemoteInterval absent("inter_delay", true, "no_such_key", 12);
    EXPECT_FLOAT_EQ(absent.Delay(), 12);
}

TEST_F(AdsTimingTest, TheFirstLaunchDateReadsBackToTheSameInstantAndBadTextIsTheEarliestDate) {
    using namespace std::chrono;
    const auto t =
        sys_days{year{2026} / December / 24} + hours{6} + minutes{15} + seconds{50} + milliseconds{123};
    const std::string text = AdsIntervals::FormatUtc(t);
    EXPECT_EQ(text, "2026-12-24T06:15:50.123Z");
    EXPECT_EQ(AdsIntervals::ParseUtc(text), t);
    // The fraction is optional when reading: without it the time is 50.000 s, 123 ms before the
    // original.
    EXPECT_EQ(AdsIntervals::ParseUtc("2026-12-24T06:15:50Z"), t - milliseconds{123});
    // Each text fails differently: nothing at all, another date format, month 13, a missing Z and
    // a plain word. None may throw or give a half-read date.
    for (const char* bad :
         {"", "12/24/2026 06:15:50", "2026-13-01T00:00:00Z", "2026-12-24T06:15:50", "yesterday"})
        EXPECT_EQ(AdsIntervals::ParseUtc(bad), AdsIntervals::TimePoint::min()) << bad;

    // First use stores the start; a later run reads it back.
    EXPECT_FALSE(store->HasKey(AdsIntervals::FIRST_LAUNCH_DATE_KEY));
    // The two seconds pass before the date is first asked for. The result must still be about 2,
    // so the stored date is the start of the run and not the moment of the first question.
    h->Seconds(2);
    EXPECT_NEAR(AdsIntervals::secondsAfterFirstLaunch(), 2, 0.05);
    const std::string stored = store->GetString(AdsIntervals::FIRST_LAUNCH_DATE_KEY);
    const auto expected = AdsIntervals::Now() - milliseconds{2000};
    EXPECT_LT(std::chrono::abs(AdsIntervals::ParseUtc(stored) - expected), milliseconds{2})
        << "stored as ISO 8601 UTC: " << stored;
    store->SetString(AdsIntervals::FIRST_LAUNCH_DATE_KEY, "not a date");
    // 6e10 seconds are about 1,900 years: an unreadable stored date counts as very long ago, and
    // the text is not replaced by a new start.
    EXPECT_GT(AdsIntervals::secondsAfterFirstLaunch(), 6e10) << "the earliest date: 2000 years and more";
}

TEST_F(AdsTimingTest, ThePlacementIsInvalidUntilFetchedThenTheRemoteTextAndCustomParts) {
    EXPECT_EQ(Placements::Get(), "max_placement_invalid");
    Placements::Set("main");
    EXPECT_EQ(Placements::Get(), "main");
    Placements::AddPlacementCustom("a", "");
    Placements::AddPlacementCustom("b", "");
    // The second part replaces the first because both were added with the same second argument.
    // This one has its own and lands in front of "b" although it was added later, so the order of
    // the calls does not set the order of the text.
    Placements::AddPlacementCustom("c", "plc_0");
    EXPECT_EQ(Placements::Get(), "main|c b");
}

} // namespace
} // namespace ads_test
