#include "TestEngine.h"

#include "engine/Screen.h"
#include "engine/ui/Ui.h"
#include "ui/fitting/SafeZoneMover.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace engine;
using namespace Zentrix::Scripts;
using testing_support::HeadlessEngine;

namespace {

struct Mover {
    HeadlessEngine h;
    SafeZoneMover* mover = nullptr;
    ui::RectTransform* rect = nullptr;

    // A canvas scaled to a layout (1080 × 1920 unless given; matching width or height)
    // with a mover in it.
    Mover(int w, int hgt, Rect safe, float match = 0,
          std::optional<ScreenOrientation> orientation = std::nullopt, Vector2 reference = {1080, 1920})
        : h([&] {
              EngineConfig c;
              c.screenWidth = w;
              c.screenHeight = hgt;
              c.safeArea = safe;
              return c;
          }()) {
        if (orientation) Screen::SetOrientation(*orientation);
        ui::Canvas* canvas = ui::UiFactory::CreateCanvas(h.scene(), "Canvas", 0, nullptr, reference, match);
        rect = ui::UiFactory::CreateRect(canvas->gameObject(), "SafeZone", {10, 10});
        mover = rect->gameObject()->AddComponent<SafeZoneMover>();
        h.Frames(1);
    }
};

void ExpectPlaced(const ui::RectTransform& r, Vector2 pos, Vector2 size) {
    EXPECT_EQ(r.anchorMin, Vector2(0, 0));
    EXPECT_EQ(r.anchorMax, Vector2(0, 0));
    EXPECT_EQ(r.pivot, Vector2(0, 0));
    EXPECT_NEAR(r.anchoredPosition.x, pos.x, 1e-3f);
    EXPECT_NEAR(r.anchoredPosition.y, pos.y, 1e-3f);
    EXPECT_NEAR(r.sizeDelta.x, size.x, 1e-3f);
    EXPECT_NEAR(r.sizeDelta.y, size.y, 1e-3f);
}

} // namespace

// A 1080 × 2340 screen reporting no inset gets 2340 × 0.0352 = 82.368 pixels taken
// off the top; a 1080 × 1920 screen is not tall enough for an estimate.
TEST(SafeZoneMover, NotchEstimateOnATallScreen) {
    {
        Mover m(1080, 2340, {});
        EXPECT_FLOAT_EQ(SafeZoneMover::GetOffsetEstimated(), 82.368f);
        ExpectPlaced(*m.rect, {0, 0}, {1080, 2257.632f});
    }
    {
        Mover m(1080, 1920, {});
        EXPECT_FLOAT_EQ(SafeZoneMover::GetOffsetEstimated(), 0);
        ExpectPlaced(*m.rect, {0, 0}, {1080, 1920});
    }
}

TEST(SafeZoneMover, FitsTheSafeAreaInCanvasUnits) {
    struct Case {
        const char* name;
        int w, h;
        Rect safe;
        float match;
        std::optional<ScreenOrientation> orientation;
        Vector2 pos, size;
        Vector2 reference{1080, 1920};
    };
    const Vector2 wide{1920, 1080};    // landscape layout: canvas units are pixels on 1080 high screens
    const float s = 1920.0f / 2340.0f; // 1080 × 2340 on a height-matched canvas
    Case cases[] = {
        {"450x800 full", 450, 800, {}, 0, {}, {0, 0}, {1080, 1920}},
        {"tall with a reported top inset", 1080, 2340, {0, 0, 1080, 2240}, 0, {}, {0, 0}, {1080, 2240}},
        {"tall with top and bottom insets", 1080, 2340, {0, 60, 1080, 2180}, 0, {}, {0, 60}, {1080, 2180}},
        {"tall on a height-matched canvas", 1080, 2340, {}, 1, {}, {0, 0}, {1080 * s, (2340 - 82.368f) * s}},
        // Upside down the estimate moves the bottom edge, in pixels as the estimate is.
        {"upside down",
         1080,
         2340,
         {},
         1,
         ScreenOrientation::portraitUpsideDown,
         {0, 82.368f},
         {1080 * s, (2340 - 82.368f) * s}},
        // Landscape: the estimate comes off the width (and the left edge when held left).
        {"landscape left",
         2340,
         1080,
         {},
         1,
         ScreenOrientation::landscapeLeft,
         {82.368f, 0},
         {2340 - 82.368f, 1080},
         wide},
        {"landscape right",
         2340,
         1080,
         {},
         1,
         ScreenOrientation::landscapeRight,
         {0, 0},
         {2340 - 82.368f, 1080},
         wide},
        // A reported left inset keeps the rectangle inside the screen's right edge.
        {"landscape with a left inset",
         2340,
         1080,
         {100, 0, 2240, 1080},
         1,
         ScreenOrientation::landscapeLeft,
         {100, 0},
         {2240, 1080},
         wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mover m(c.w, c.h, c.safe, c.match, c.orientation, c.reference);
        ExpectPlaced(*m.rect, c.pos, c.size);
    }
}

TEST(SafeZoneMover, AlignsAgainAfterOneAndThreeSeconds) {
    Mover m(1080, 2340, {0, 0, 1080, 2240});
    auto spoil = [&] { m.rect->sizeDelta = {1, 1}; };
    spoil();
    m.h.Seconds(1.05);
    EXPECT_FLOAT_EQ(m.rect->sizeDelta.y, 2240);
    spoil();
    m.h.Seconds(1.0);
    EXPECT_FLOAT_EQ(m.rect->sizeDelta.y, 1); // nothing between the alignments
    m.h.Seconds(1.0);
    EXPECT_FLOAT_EQ(m.rect->sizeDelta.y, 2240);
    spoil();
    m.h.Seconds(3);
    EXPECT_FLOAT_EQ(m.rect->sizeDelta.y, 1);
}
