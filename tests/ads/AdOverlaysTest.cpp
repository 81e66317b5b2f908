// The spinner popup, the banner overlay and the message window.
#include "ads/AdsFixture.h"

#include "ads/BannerOverlay.h"
#include "ads/UIHelper.h"
#include "engine/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"

namespace ads_test {
namespace {

// Runs the ad overlays in a headless engine and checks them by stepping frames and then reading
// popup state, widget rectangles and the SDK's record of requests. Most tests launch the ads layer
// through the fixture and wait until the ads are loaded, since a show asked for earlier would test
// loading and not the overlay. Shows go through the manager, except where a test needs its own
// callbacks and calls the popup directly. The message window needs no ads layer and gets a bare
// engine.
class AdOverlaysTest : public AdsFixture {
  protected:
    LoadingScreenPopup& popup() { return *LoadingScreenPopup::instance(); }
    // Empties the interstitial's interval rules, so that a show asked for right after launch is
    // not held back by them. The change counts only for a launch that is given this config.
    AdsLayerConfig InterstitialAtOnce() {
        AdsLayerConfig config = ShippedConfig();
        config.record->_interstitialUnits.adUnit()->intervals.intervals = {};
        return config;
    }
};

TEST_F(AdOverlaysTest, WithoutTheAdBreakTheAdIsHandedOverTwoFramesAfterTheRequest) {
    Launch();
    sdk().ScriptShows(true);
    ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    manager().ShowRewardedVideo([](bool) {}, "", false, "", nullptr);
    EXPECT_FALSE(popup().isAdsBreak) << "the rewarded unit has no ad break";
    EXPECT_TRUE(popup().State());
    // The two single steps pin the handover to the second frame: no request after the first, one
    // after the next.
    h->Frames(1);
    EXPECT_EQ(sdk().showRequests(), 0);
    h->Frames(1);
    EXPECT_EQ(sdk().showRequests(), 1);
}

TEST_F(AdOverlaysTest, TheAdBreakCountsFiveDownOverTwoAndAHalfSecondsWithTimeStopped) {
    Launch(InterstitialAtOnce());
    sdk().ScriptShows(true);
    ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    // 0.75 and not 1, so that the last check can tell a restored scale from one merely reset to
    // normal speed.
    engine::Time::SetTimeScale(0.75f);
    manager().ShowInterstitial("");
    EXPECT_TRUE(popup().isAdsBreak);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0) << "the game stands still behind the spinner";
    h->Frames(1);
    EXPECT_EQ(popup().countdownValue(), 5);
    int frames = 0;
    // The limit of 400 frames ends the loop if no request ever comes; the check below then fails
    // instead of the test hanging. At 60 frames a second 2.5 s are 150 frames, and they pass
    // although the time scale is 0, so the countdown cannot depend on scaled time.
    while (sdk().showRequests() == 0 && frames < 400) {
        h->Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 150, 3) << "2.5 s of real time";
    manager().interstitial()->_OnClosed();
    h->Frames(2);
    EXPECT_FALSE(popup().State());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.75f) << "the clock runs as before";
}

TEST_F(AdOverlaysTest, ANewShowReplacesTheUnitAndCallbacksAndRestartsThePhase) {
    Launch();
    ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    // The rewarded unit has no ad break of its own, so the flag is set by hand to get the long
    // countdown.
    popup().isAdsBreak = true;
    std::vector<std::string> ran;
    // This pointer shares ownership with the manager's unit set but points at the rewarded unit
    // inside it, so the unit is never deleted on its own.
    auto unit = std::shared_ptr<AdUnit>(manager().adUnitsCurrent(), &rewarded());
    popup().Show(
        unit, [&] { ran.push_back("first show"); }, [&] { ran.push_back("first fail"); });
    Seconds(1);
    popup().Show(
        unit, [&] { ran.push_back("second show"); }, [&] { ran.push_back("second fail"); });
    // Three seconds have now passed since the first show, more than the 2.5 s countdown, but only
    // two since the second. One more second completes the second countdown, and only its callback
    // may run.
    Seconds(2);
    EXPECT_TRUE(ran.empty()) << "the countdown started again";
    Seconds(1);
    EXPECT_EQ(ran, std::vector<std::string>{"second show"});
    popup().Hide();
    EXPECT_FALSE(popup().State());
}

TEST_F(AdOverlaysTest, TheOverlayStripSitsWhereTheBannerIsAndIsDpiHigh) {
    engine::Screen::Set(1080, 1920, 320);
    EXPECT_NEAR(BannerOverlay::BannerHeight(), 99.9f, 0.05f);
    for (auto position : {BannerAdUnit::Position::Bottom, BannerAdUnit::Position::Top}) {
        SCOPED_TRACE(position == BannerAdUnit::Position::Top ? "top" : "bottom");
        // Each pass launches anew within one test, so the static state of the pass before must go
        // first.
        ResetStatics();
        AdsLayerConfig config = ShippedConfig();
        config.record->_bannerUnits.adUnit()->adPosition = position;
        Launch(config);
        h->Frames(5);
        auto* overlay = manager().gameObject()->GetComponentInChildren<BannerOverlay>();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->isBuilt());
        auto* strip = overlay->_panel->GetComponentInChildren<engine::ui::Image>();
        auto rect = strip->GetComponent<engine::ui::RectTransform>()->screenRect();
        const float height = engine::Screen::dpi() / BannerOverlay::DPI_DIVISOR;
        EXPECT_NEAR(rect.height, height, 0.5f);
        EXPECT_NEAR(rect.width, engine::Screen::width(), 0.5f);
        const bool top = position == BannerAdUnit::Position::Top;
        // With a height of about 99.9 on a 1920 pixel screen, the bottom strip starts near 1820
        // and the top one at 0.
        EXPECT_NEAR(rect.y, top ? 0 : engine::Screen::height() - height, 0.5f) << "screen y from the top";
        EXPECT_TRUE(overlay->_panel->activeInHierarchy()) << "kept on";
    }
}

TEST_F(AdOverlaysTest, HidingTheBannerLeavesTheOverlayOnWhenItIsKeptOn) {
    Launch();
    ASSERT_TRUE(Until([&] { return AllLoaded(); }));
    manager().ShowBanner("", "", false);
    h->Frames(2);
    ASSERT_TRUE(manager().IsBannerShowing());
    manager().HideBanner();
    Seconds(0.5);
    EXPECT_FALSE(manager().IsBannerShowing());
    EXPECT_EQ(sdk().bannerShowing(), "");
    EXPECT_TRUE(manager().BannerOverlayActive()) << "isShowBannerOverlayAlways";
    auto* overlay = manager().gameObject()->GetComponentInChildren<BannerOverlay>();
    ASSERT_TRUE(overlay && overlay->isBuilt());
    EXPECT_TRUE(overlay->_panel->activeInHierarchy());
    // The strip follows a screen change.
    h->engine.Resize(600, 900, {});
    Seconds(0.3);
    auto* strip = overlay->_panel->GetComponentInChildren<engine::ui::Image>();
    // The expected height is asked for again after the resize, not kept from before it.
    EXPECT_NEAR(strip->GetComponent<engine::ui::RectTransform>()->screenRect().height,
                BannerOverlay::BannerHeight(), 0.5f);
}

TEST_F(AdOverlaysTest, TheMessageWindowCoversTheScreenWithTheMessage) {
    h = std::make_unique<testing_support::HeadlessEngine>();
    auto* helper = h->scene().CreateObject("UIHelper")->AddComponent<UIHelper>();
    helper->ShowUnhideableWindow("Please update the game");
    h->Frames(1);
    auto* canvas = h->scene().FindFirst<engine::ui::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortOrder, UIHelper::SORT_ORDER);
    auto* text = canvas->gameObject()->GetComponentInChildren<engine::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Please update the game");
    EXPECT_FLOAT_EQ(text->fontSize, 40);
}

} // namespace
} // namespace ads_test
