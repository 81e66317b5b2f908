/*
 * Runs a ScreenScaler in a headless engine of a chosen screen size and checks what it does to
 * cameras' orthographic sizes and canvas scalers' match values. Each test sets up its scene first
 * and adds the scaler last, then runs a frame before reading results. The expected numbers come
 * from the ratio of 9/16 to the screen's width/height: sizes are multiplied by it and match values
 * divided by it. The tests also cover repeated calls, a scene reload and live resizes.
 */
#include "TestEngine.h"

#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "ui/fitting/ScreenScaler.h"
#include "ui/fitting/ScreenScalerIgnore.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using namespace Zentrix::Scripts;
using testing_support::HeadlessEngine;

namespace {

EngineConfig ScreenOf(int w, int h) {
    EngineConfig c;
    c.screenWidth = w;
    c.screenHeight = h;
    return c;
}

Camera* AddCamera(Scene& s, const char* name, float size = 5) {
    auto* c = s.CreateObject(name)->AddComponent<Camera>();
    c->orthographicSize = size;
    return c;
}

} // namespace

// Narrower than 9:16 widens the camera to a 9:16 screen's width and leans the canvas
// scaler toward the width; 9:16 and wider screens are left alone.
TEST(ScreenScaler, AdjustsCamerasAndScalersOnlyOnScreensNarrowerThanNineBySixteen) {
    struct Case {
        int w, h;
        float match;
        float expectedSize, expectedMatch;
    };
    // For 1080x2340 the ratio is 0.5625 / 0.4615 = 1.21875, so size 5 becomes 6.09375 and match 1
    // becomes 0.8205128. For 1440x3200 it is 0.5625 / 0.45 = 1.25, giving 6.25 and 0.5 / 1.25 =
    // 0.4.
    for (Case c : {Case{1080, 1920, 1, 5, 1}, Case{450, 800, 1, 5, 1}, Case{1200, 1600, 1, 5, 1},
                   Case{1080, 2340, 1, 6.09375f, 0.8205128f}, Case{1440, 3200, 0.5f, 6.25f, 0.4f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        HeadlessEngine h(ScreenOf(c.w, c.h));
        Camera* main = AddCamera(h.scene(), "Main Camera");
        Camera* hidden = AddCamera(h.scene(), "Inactive Camera");
        // An inactive camera must be fitted too, or it would show the wrong width once switched
        // on.
        hidden->gameObject()->SetActive(false);
        Camera* ignored = AddCamera(h.scene(), "Ignored Camera");
        ignored->gameObject()->AddComponent<ScreenScalerIgnore>();
        // A template is left at its authored size, unlike the inactive camera above.
        Camera* templ = h.scene().CreateTemplate("Camera Template")->AddComponent<Camera>();
        templ->orthographicSize = 5;
        ui::Canvas* canvas =
            ui::UiFactory::CreateCanvas(h.scene(), "Canvas", 0, nullptr, {1080, 1920}, c.match);
        auto* scaler = canvas->GetComponent<ui::CanvasScaler>();
        h.scene().CreateObject("ScreenScaler")->AddComponent<ScreenScaler>();
        h.Frames(1);

        EXPECT_FLOAT_EQ(main->orthographicSize, c.expectedSize);
        EXPECT_FLOAT_EQ(hidden->orthographicSize, c.expectedSize);
        EXPECT_FLOAT_EQ(ignored->orthographicSize, 5);
        EXPECT_FLOAT_EQ(templ->orthographicSize, 5);
        EXPECT_NEAR(scaler->matchWidthOrHeight, c.expectedMatch, 1e-6f);

        // A second pass that compounded would take 6.09375 to about 7.43 on the 1080x2340 screen.
        ScreenScaler::instance()->ScaleAll(); // adjusted objects are never adjusted twice
        EXPECT_FLOAT_EQ(main->orthographicSize, c.expectedSize);
        EXPECT_NEAR(scaler->matchWidthOrHeight, c.expectedMatch, 1e-6f);
    }
}

TEST(ScreenScaler, ReloadedSceneIsAdjustedByTheFirstScalerAndItsOwnScalerGoes) {
    Scene::RegisterScene("screen-scaler-scene", [](Scene& s) {
        s.CreateObject("Main Camera")->AddComponent<Camera>()->orthographicSize = 5;
        s.CreateObject("ScreenScaler")->AddComponent<ScreenScaler>();
    });
    HeadlessEngine h(ScreenOf(1080, 2340));
    h.scene().LoadSceneNow("screen-scaler-scene");
    h.Frames(1);
    ScreenScaler* first = ScreenScaler::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 6.09375f);

    // The reload runs the scene's builder again, which makes a new camera and a second
    // ScreenScaler. The surviving first one must fit the new camera, and the second must be gone
    // within the frames that follow.
    h.scene().ReloadScene();
    h.Frames(3);
    EXPECT_EQ(ScreenScaler::instance(), first);
    EXPECT_EQ(h.scene().FindAll<ScreenScaler>().size(), 1u);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 6.09375f); // the new camera, once
}

// A change of the screen puts back what was adjusted and fits the new screen: narrower,
// back to 9:16, and narrower again, never compounding.
TEST(ScreenScaler, FollowsEveryChangeOfTheScreen) {
    HeadlessEngine h(ScreenOf(1080, 1920));
    Camera* main = AddCamera(h.scene(), "Main Camera");
    auto* scaler = ui::UiFactory::CreateCanvas(h.scene(), "Canvas", 0, nullptr, {1080, 1920}, 1)
                       ->GetComponent<ui::CanvasScaler>();
    h.scene().CreateObject("ScreenScaler")->AddComponent<ScreenScaler>();
    h.Frames(1);
    struct Step {
        int w, h;
        float size, match;
    };
    // The repeated 1440x3200 step catches a refit that starts from adjusted values, which would
    // give 6.25 * 1.25 = 7.8125. The last step goes wider than 9:16 and must bring back the
    // original 5 and 1.
    for (Step s : {Step{1080, 2340, 6.09375f, 0.8205128f}, Step{1080, 1920, 5, 1},
                   Step{1440, 3200, 6.25f, 0.8f}, Step{1440, 3200, 6.25f, 0.8f}, Step{1200, 1600, 5, 1}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        h.engine.Resize(s.w, s.h);
        h.Frames(1);
        EXPECT_FLOAT_EQ(main->orthographicSize, s.size);
        EXPECT_NEAR(scaler->matchWidthOrHeight, s.match, 1e-6f);
    }
}
