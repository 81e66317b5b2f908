// What the drawn full-screen test ad tells the player: the line under the countdown
// counts the seconds left, and the close button that follows reads against its tile
// (WCAG contrast of at least 4.5:1, from the colours set and from the drawn pixels).
#include "TestEngine.h"
#include "engine/render/RenderFixture.h"

#include "engine/scene/SceneObject.h"
#include "engine/sdk/ads/MaxSdkStandIn.h"
#include "engine/sdl/OffscreenPresenter.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace {

using engine::sdk::MaxSdkStandIn;
using testing_support::Rgb;

// Checks the text and the legibility of the full-screen test ads at two screen sizes. Each test
// loads an ad, steps the engine's clock past the loading delay, shows the ad and reads its hint
// line as time passes. The interstitial test then measures its close button twice, from the
// component colours and from a rendered frame. Both measurements end in the same ratio of
// luminances, built from linearised colour channels in the range 0 to 1.
double Channel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(double r, double g, double b) {
    return 0.2126 * Channel(r) + 0.7152 * Channel(g) + 0.0722 * Channel(b);
}
// Taking the larger luminance first makes the order of the arguments irrelevant. The result runs
// from 1 for equal colours to 21 for white on black: 1.05 / 0.05.
double Contrast(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
double Contrast(engine::Color a, engine::Color b) {
    return Contrast(Luminance(a.r, a.g, a.b), Luminance(b.r, b.g, b.b));
}
// Pixel channels run from 0 to 255, so they are scaled to 0 to 1 first; the other overload passes
// its channels on unscaled.
double Contrast(Rgb a, Rgb b) {
    return Contrast(Luminance(a.r / 255.0, a.g / 255.0, a.b / 255.0),
                    Luminance(b.r / 255.0, b.g / 255.0, b.b / 255.0));
}

class FullScreenAdLookTest : public ::testing::TestWithParam<std::tuple<int, int>> {
  protected:
    // Built in SetUp, because the screen size comes from the test's parameter.
    std::unique_ptr<testing_support::HeadlessEngine> h;

    void SetUp() override {
        sdk().Reset();
        engine::EngineConfig cfg;
        cfg.headless = true;
        std::tie(cfg.screenWidth, cfg.screenHeight) = GetParam();
        h = std::make_unique<testing_support::HeadlessEngine>(cfg);
        engine::sdk::MaxSdkStandInConfig config;
        config.latencySeconds = 0.1;
        // The tests' time steps depend on this length: three one-second steps reach the end of the
        // interstitial, and 2.5 s then 1 s fall on either side of it.
        config.adSeconds = 3;
        config.bannerRefreshSeconds = 0;
        sdk().Configure(config);
    }
    void TearDown() override {
        h.reset();
        sdk().Reset();
    }
    static MaxSdkStandIn& sdk() { return MaxSdkStandIn::Instance(); }
    // Returns the text of the first active object with that name in the current scene, or a marker
    // that matches no expected line.
    static std::string Hint() {
        auto all = engine::Scene::Current()->FindAll<engine::ui::Text>();
        for (auto* t : all)
            if (t->gameObject()->name() == "Hint" && t->gameObject()->activeInHierarchy()) return t->text;
        return "<none>";
    }
};

TEST_P(FullScreenAdLookTest, TheInterstitialCountsItsSecondsAndItsCloseButtonReads) {
    sdk().LoadInterstitial("i1");
    h->Seconds(0.3);
    sdk().ShowInterstitial("i1", "main");
    ASSERT_EQ(sdk().showingKind(), "interstitial");
    // Each second of the countdown, as the player sees it.
    std::vector<std::string> hints{Hint()};
    for (int i = 0; i < 3; ++i) {
        h->Seconds(1);
        hints.push_back(Hint());
    }
    EXPECT_EQ(hints, (std::vector<std::string>{"Ad ends in 3", "Ad ends in 2", "Ad ends in 1",
                                               "You can close the ad now"}));

    auto* close = engine::ui::EventSystem::FindActiveButton("Ad/Close");
    ASSERT_NE(close, nullptr) << "the close button follows the countdown";
    const engine::Color tile = close->GetComponent<engine::ui::Image>()->color;
    auto* label = close->gameObject()->transform.Find("Label");
    ASSERT_NE(label, nullptr);
    const engine::Color ink = label->gameObject()->GetComponent<engine::ui::Text>()->color;
    EXPECT_GE(Contrast(tile, ink), 4.5) << "the colours set";

    // The drawn button: its commonest colour is the tile; the cross is drawn in
    // enough pixels that differ from it by at least 4.5:1.
    engine::OffscreenPresenter presenter;
    ASSERT_TRUE(presenter.Render(h->scene(), 0));
    const engine::Rect r = close->GetComponent<engine::ui::RectTransform>()->screenRect();
    std::map<std::tuple<int, int, int>, int> counts;
    std::vector<Rgb> pixels;
    // Leaves out a two-pixel margin inside the button: a left edge at 100.6 and a width of 50 give
    // x from 102 to 147.
    for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.y + r.height) - 2; ++y)
        for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.x + r.width) - 2; ++x) {
            Rgb p = testing_support::PixelAt(presenter.surface(), x, y);
            pixels.push_back(p);
            ++counts[{p.r, p.g, p.b}];
        }
    // With no pixels the search below would return the end iterator, which must not be
    // dereferenced.
    ASSERT_FALSE(pixels.empty());
    auto commonest =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    const Rgb drawnTile{std::get<0>(commonest->first), std::get<1>(commonest->first),
                        std::get<2>(commonest->first)};
    // Against black, a ratio of 10 needs a luminance of at least 0.45, since (0.45 + 0.05) / 0.05
    // = 10.
    EXPECT_GE(Contrast(drawnTile, Rgb{0, 0, 0}), 10) << "the tile is light, as set";
    const auto legible =
        std::count_if(pixels.begin(), pixels.end(), [&](Rgb p) { return Contrast(p, drawnTile) >= 4.5; });
    // Asks for one pixel in fifty, so 5000 sampled pixels need 100 legible ones.
    EXPECT_GE(legible, static_cast<long>(pixels.size() / 50))
        << "the cross is drawn in ink that reads against the tile";

    EXPECT_TRUE(sdk().Close());
}

// The hint stays the same while the video runs, checked at 0 and 2.5 s, and changes by 3.5 s.
TEST_P(FullScreenAdLookTest, TheRewardedVideoAsksToBeWatchedThenMayBeClosed) {
    sdk().LoadRewardedAd("r1");
    h->Seconds(0.3);
    sdk().ShowRewardedAd("r1", "main");
    ASSERT_EQ(sdk().showingKind(), "rewarded");
    EXPECT_EQ(Hint(), "Watch to the end for your reward");
    h->Seconds(2.5);
    EXPECT_EQ(Hint(), "Watch to the end for your reward");
    h->Seconds(1);
    EXPECT_EQ(Hint(), "You can close the ad now");
    EXPECT_TRUE(sdk().Close());
}

INSTANTIATE_TEST_SUITE_P(Screens, FullScreenAdLookTest,
                         ::testing::Values(std::tuple{1080, 1920}, std::tuple{450, 800}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // "1080x1920".
                             return std::to_string(std::get<0>(info.param)) + "x" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
