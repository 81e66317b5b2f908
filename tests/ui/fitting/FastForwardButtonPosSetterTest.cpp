#include "TestEngine.h"

#include "ads/BannerOverlay.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "ui/fitting/FastForwardButtonPosSetter.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using namespace Zentrix::Scripts;
using testing_support::HeadlessEngine;
using testing_support::LogCapture;

namespace {

struct Area {
    HeadlessEngine h;
    SceneObject* marker = nullptr;
    ui::RectTransform* rect = nullptr;
    FastForwardButtonPosSetter* setter = nullptr;

    // Camera 10 units tall at the origin; playfield bottom marker at y = -3; a canvas
    // scaled to the 1080 × 1920 layout by the width.
    Area(int w, int hgt, float dpi)
        : h([&] {
              EngineConfig c;
              c.screenWidth = w;
              c.screenHeight = hgt;
              c.dpi = dpi;
              return c;
          }()) {
        auto* camera = h.scene().CreateObject("Main Camera")->AddComponent<Camera>();
        camera->orthographicSize = 5;
        marker = h.scene().CreateObject("PlayfieldBottom");
        marker->transform.SetPosition({0, -3, 0});
        ui::Canvas* canvas = ui::UiFactory::CreateCanvas(h.scene(), "Canvas", 0);
        rect =
            ui::UiFactory::CreateRect(canvas->gameObject(), "FastForwardButton", {1080, 50}, {}, {0.5f, 0});
        auto hold = h.scene().HoldActivation();
        setter = rect->gameObject()->AddComponent<FastForwardButtonPosSetter>();
        setter->posBottom = marker;
        setter->camera = camera;
    }
};

} // namespace

TEST(FastForwardButtonPosSetter, BannerHeightIsDpiOverTheDivisor) {
    HeadlessEngine h(EngineConfig{.dpi = 320});
    EXPECT_NEAR(BannerOverlay::BannerHeight(), 99.918f, 1e-3f);
}

// Between the banner top and the playfield bottom (canvas units): centre at three
// quarters of the gap, height twice the distance to the nearer edge less 20.
TEST(FastForwardButtonPosSetter, FillsTheGapBetweenBannerAndPlayfield) {
    struct Case {
        int w, h;
        float dpi;
        float p, height;
    };
    for (Case c :
         {Case{1080, 1920, 420, 320.78571f, 106.42857f}, Case{1080, 2340, 420, 383.78571f, 148.42857f},
          Case{450, 800, 160, 317.97551f, 112.04898f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Area a(c.w, c.h, c.dpi);
        LogCapture log;
        a.h.Frames(1);
        EXPECT_FALSE(a.setter->isSet); // the second frame after the enable
        a.h.Frames(1);
        EXPECT_TRUE(a.setter->isSet);
        EXPECT_NEAR(a.rect->anchoredPosition.y, c.p, 2e-3f);
        EXPECT_FLOAT_EQ(a.rect->anchoredPosition.x, 0);
        EXPECT_NEAR(a.rect->sizeDelta.y, c.height, 2e-3f);
        EXPECT_FLOAT_EQ(a.rect->sizeDelta.x, 1080);
        EXPECT_TRUE(log.Has("###SET " + std::to_string(c.p).substr(0, 5)));
    }
}

// A gap narrower than a finger (a tall banner over a short band) still gives an area of
// MIN_HEIGHT, resting on the banner; a usable gap is left as it is.
TEST(FastForwardButtonPosSetter, ANarrowGapStillGivesAUsableAreaAboveTheBanner) {
    using Setter = FastForwardButtonPosSetter;
    auto narrow = Setter::Compute(140, 173, 0.75f);
    EXPECT_FLOAT_EQ(narrow.height, Setter::MIN_HEIGHT);
    EXPECT_FLOAT_EQ(narrow.p, 140 + Setter::MIN_HEIGHT / 2);
    auto wide = Setter::Compute(0, 400, 0.75f);
    EXPECT_FLOAT_EQ(wide.p, 300);
    EXPECT_FLOAT_EQ(wide.height, 180);
}

TEST(FastForwardButtonPosSetter, ReEnablingDoesNotMoveTheAreaAgain) {
    Area a(1080, 1920, 420);
    a.h.Frames(3);
    Vector2 placed = a.rect->anchoredPosition;
    a.marker->transform.SetPosition({0, -1, 0});
    a.rect->gameObject()->SetActive(false);
    a.rect->gameObject()->SetActive(true);
    a.h.Frames(5);
    EXPECT_EQ(a.rect->anchoredPosition, placed);
}
