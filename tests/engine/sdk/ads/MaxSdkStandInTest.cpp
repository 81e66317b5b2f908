// The mediation SDK stand-in: events on its own thread, on the engine's clock; the
// drawn full-screen ad and banner; the application's pause and focus behind an ad.
#include "TestEngine.h"

#include "engine/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/ads/MaxSdkStandIn.h"
#include "engine/time/Time.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using engine::sdk::MaxSdkStandIn;
using engine::sdk::MaxSdkStandInConfig;
using engine::sdk::RewardOutcome;

// What the application hears.
struct Lifecycle : engine::ComponentT<Lifecycle> {
    std::vector<std::string> calls;
    int frames = 0;
    void OnAppPause(bool p) override { calls.push_back(p ? "pause" : "resume"); }
    void OnAppFocus(bool f) override { calls.push_back(f ? "focus" : "focusLost"); }
    void OnFrame() override { ++frames; }
};

class MaxSdkStandInTest : public ::testing::Test {
  protected:
    std::unique_ptr<testing_support::HeadlessEngine> h;
    MaxSdkStandInConfig config;
    // Guards events: the SDK thread appends to it while the test thread reads or clears it.
    std::mutex m;
    std::vector<std::string> events; // "kind:thread"
    // Taken while the fixture is constructed, on the thread that runs the test, so a callback can
    // be labelled ":main" or ":sdk" by comparison.
    std::thread::id mainThread = std::this_thread::get_id();

    // Begins with its own resets because the table test below also calls it by hand for each case,
    // on top of the call made by the test framework.
    void SetUp() override {
        h.reset();
        events.clear();
        sdk().Reset();
        // Every wait of 1.1 s in these tests is chosen to pass this 1 s latency, and the ad
        // lengths waited for are measured against the 3 s below.
        config.latencySeconds = 1;
        config.adSeconds = 3;
        config.bannerRefreshSeconds = 0;
        h = std::make_unique<testing_support::HeadlessEngine>();
        sdk().Configure(config);
        auto& cb = sdk().Callbacks();
        // Each handler holds its own copy of this closure, but the copies all point to the
        // fixture. The Reset in TearDown therefore has to come before the fixture goes away.
        auto note = [this](const std::string& what) {
            std::lock_guard lock(m);
            events.push_back(what + (std::this_thread::get_id() == mainThread ? ":main" : ":sdk"));
        };
        cb.OnSdkInitializedEvent.Subscribe([note](const auto&) { note("initialised"); });
        cb.Rewarded.OnAdLoadedEvent.Subscribe([note](const std::string&) { note("loaded"); });
        cb.Rewarded.OnAdLoadFailedEvent.Subscribe([note](const std::string&, int) { note("loadFailed"); });
        cb.Rewarded.OnAdDisplayedEvent.Subscribe([note](const std::string&) { note("displayed"); });
        cb.Rewarded.OnAdReceivedRewardEvent.Subscribe(
            [note](const std::string&, const auto&) { note("reward"); });
        cb.Rewarded.OnAdHiddenEvent.Subscribe([note](const std::string&) { note("hidden"); });
        cb.Rewarded.OnAdClickedEvent.Subscribe([note](const std::string&) { note("clicked"); });
        cb.Banner.OnAdLoadedEvent.Subscribe([note](const std::string&) { note("bannerLoaded"); });
    }
    void TearDown() override {
        h.reset();
        sdk().Reset();
    }
    MaxSdkStandIn& sdk() { return MaxSdkStandIn::Instance(); }
    std::vector<std::string> Events() {
        std::lock_guard lock(m);
        return events;
    }
    // Loads a rewarded ad and shows it; returns once it is on screen.
    void ShowLoaded() {
        // The load answers after 1 s, so 1.1 s is enough. A failed ASSERT here leaves just this
        // helper, not the test that called it.
        sdk().LoadRewardedAd("r1");
        h->Seconds(1.1);
        ASSERT_EQ(Events(), std::vector<std::string>{"loaded:sdk"});
        sdk().ShowRewardedAd("r1", "main");
        ASSERT_EQ(sdk().showingKind(), "rewarded");
    }
    static bool Shown(const char* name) { return engine::ui::EventSystem::FindActiveButton(name) != nullptr; }
};

TEST_F(MaxSdkStandInTest, EventsComeOnTheSdkThreadAtTheirEngineTime) {
    sdk().InitializeSdk();
    // At 60 frames a second, 29 frames are 0.483 s and 31 are 0.517 s, so the two checks bracket
    // the start-up time closely. The load below is bracketed the same way: 59 frames are 0.983 s,
    // 61 are 1.017 s.
    h->Frames(29);
    EXPECT_FALSE(sdk().IsInitialized()) << "0.5 s of engine time";
    h->Frames(2);
    EXPECT_TRUE(sdk().IsInitialized());
    sdk().LoadRewardedAd("r1");
    h->Frames(59);
    EXPECT_EQ(Events(), std::vector<std::string>{"initialised:sdk"});
    h->Frames(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"initialised:sdk", "loaded:sdk"}));
    EXPECT_EQ(sdk().loadRequests("r1"), 1);
}

TEST_F(MaxSdkStandInTest, TheSameSeedFillsTheSameRequests) {
    // Plays 24 requests on a fresh engine with the given seed. The SDK is configured again but not
    // reset, so the subscriptions made in SetUp go on recording. The lock sits in its own block
    // because the callbacks of the later loads need the same mutex.
    auto run = [&](uint64_t seed) {
        h.reset();
        {
            std::lock_guard lock(m);
            events.clear();
        }
        engine::EngineConfig cfg;
        cfg.seed = seed;
        h = std::make_unique<testing_support::HeadlessEngine>(cfg);
        config.fillRate = 0.5;
        sdk().Configure(config);
        for (int i = 0; i < 24; ++i) {
            sdk().LoadRewardedAd("r1");
            h->Seconds(1.1);
        }
        return Events();
    };
    // With even odds, two unrelated runs of 24 results agree about once in 16.8 million, so the
    // inequality does not depend on luck in practice.
    const auto a = run(11), b = run(11), c = run(12);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(MaxSdkStandInTest, AFullScreenAdCoversTheAppWhichPausesUntilItCloses) {
    auto* app = h->scene().CreateObject("App")->AddComponent<Lifecycle>();
    ShowLoaded();
    EXPECT_EQ(app->calls, (std::vector<std::string>{"focusLost", "pause"}));
    const int framesBefore = app->frames;
    const double gameTime = engine::Time::timeAsDouble();
    // Two of the ad's three seconds: still inside the countdown, where Close() must refuse and
    // return false.
    h->Seconds(2);
    EXPECT_EQ(app->frames, framesBefore) << "the game does not advance behind the ad";
    EXPECT_EQ(engine::Time::timeAsDouble(), gameTime);
    EXPECT_FALSE(Shown("Ad/Close")) << "no close button during the countdown";
    EXPECT_TRUE(Shown("Ad/Click"));
    EXPECT_FALSE(sdk().Close());
    // Brings the total to 3.1 s, past the 3 s countdown. The reward is already reported at this
    // point, before the ad is closed.
    h->Seconds(1.1);
    EXPECT_TRUE(Shown("Ad/Close"));
    EXPECT_EQ(Events(), (std::vector<std::string>{"loaded:sdk", "displayed:sdk", "reward:sdk"}));
    EXPECT_TRUE(sdk().Close());
    // Leaves time for the hidden event and for the return of the app, whose calls come in the
    // reverse order: resume first, then focus.
    h->Frames(2);
    EXPECT_EQ(app->calls, (std::vector<std::string>{"focusLost", "pause", "resume", "focus"}));
    EXPECT_GT(app->frames, framesBefore);
    EXPECT_EQ(Events().back(), "hidden:sdk");
    EXPECT_EQ(sdk().showingKind(), "");
}

TEST_F(MaxSdkStandInTest, TheRewardFollowsTheOutcomeAndNeverComesForAnAdClosedEarly) {
    struct Case {
        const char* what;
        RewardOutcome outcome;
        bool closeEarly;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"granted",
         RewardOutcome::granted,
         false,
         {"loaded:sdk", "displayed:sdk", "reward:sdk", "hidden:sdk"}},
        {"closed early", RewardOutcome::granted, true, {"loaded:sdk", "displayed:sdk", "hidden:sdk"}},
        {"not granted", RewardOutcome::notGranted, false, {"loaded:sdk", "displayed:sdk", "hidden:sdk"}},
        {"reward before display",
         RewardOutcome::rewardBeforeDisplay,
         false,
         {"loaded:sdk", "reward:sdk", "displayed:sdk", "hidden:sdk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh engine and SDK. SetUp does not restore rewardOutcome, so every
        // case assigns it anew.
        SetUp();
        config.rewardOutcome = c.outcome;
        config.autoClose = true;
        sdk().Configure(config);
        ShowLoaded();
        if (c.closeEarly) {
            // One second into a three-second ad. CloseNow() ends it during the countdown, where
            // Close() would return false, and so no reward is due.
            h->Seconds(1);
            EXPECT_TRUE(sdk().CloseNow());
        }
        // Outlasts the 3 s ad, so autoClose has ended it in the cases that were not closed early.
        h->Seconds(4);
        EXPECT_EQ(Events(), c.after);
        EXPECT_EQ(h->engine.foregroundActivity(), nullptr) << "auto-closed";
        TearDown();
    }
}

TEST_F(MaxSdkStandInTest, TheBannerIsAStripOf320By50DpAtItsPosition) {
    // A dp is 1/160 inch, so 320 dpi gives 2 px a dp: 320 by 50 dp become 640 by 100 px, with
    // (1080 - 640) / 2 = 220 px free on each side.
    engine::Screen::Set(1080, 1920, 320);
    sdk().CreateBanner("b1", engine::sdk::BannerPosition::TopCenter);
    h->Seconds(1.1);
    ASSERT_EQ(Events(), std::vector<std::string>{"bannerLoaded:sdk"});
    sdk().ShowBanner("b1");
    h->Frames(1);
    auto* strip = engine::ui::EventSystem::FindActiveButton("Ad/Banner");
    ASSERT_NE(strip, nullptr);
    const auto rect = strip->GetComponent<engine::ui::RectTransform>()->screenRect();
    EXPECT_NEAR(rect.width, 640, 0.5f) << "320 dp at 2 px a dp";
    EXPECT_NEAR(rect.height, 100, 0.5f);
    EXPECT_NEAR(rect.y, 0, 0.5f) << "at the top";
    EXPECT_NEAR(rect.x, (1080 - 640) / 2.0f, 0.5f);
    // A narrower screen (a resized window): the strip follows, never wider than it.
    h->engine.Resize(450, 800, {});
    h->Frames(1);
    const auto narrow = strip->GetComponent<engine::ui::RectTransform>()->screenRect();
    // At 2 px a dp the strip would be 640 px, wider than the 450 px window. The scale is 450 / 360
    // = 1.25 instead, which makes the height 50 * 1.25 = 62.5 px.
    EXPECT_NEAR(narrow.width, 400, 0.5f) << "320 dp at 1.25 px a dp (a 360 dp wide screen)";
    EXPECT_NEAR(narrow.height, 62.5f, 0.5f);
    sdk().HideBanner("b1");
    EXPECT_EQ(sdk().bannerShowing(), "");
}

TEST_F(MaxSdkStandInTest, TheMediationDebuggerListsTheUnitsAndTheirStates) {
    sdk().InitializeSdk();
    sdk().LoadRewardedAd("r1");
    sdk().CreateBanner("b1", engine::sdk::BannerPosition::BottomCenter);
    h->Seconds(1.1);
    sdk().ShowMediationDebugger();
    h->Frames(1);
    ASSERT_TRUE(Shown("Ad/DebuggerClose"));
    // Stays empty if no text object is called "Units"; the searches below then fail and print what
    // was listed. They look for parts of the text, so further lines in it do no harm.
    std::string listed;
    for (auto* t : h->scene().FindAll<engine::ui::Text>())
        if (t->gameObject()->name() == "Units") listed = t->text;
    EXPECT_NE(listed.find("SDK initialised"), std::string::npos) << listed;
    EXPECT_NE(listed.find("rewarded  r1  loaded"), std::string::npos) << listed;
    EXPECT_NE(listed.find("banner  b1  loaded"), std::string::npos) << listed;
}

} // namespace
