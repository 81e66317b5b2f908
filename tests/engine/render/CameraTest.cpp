/*
 * Checks the mapping between screen pixels and world units in both directions, and the choice of
 * the main camera. The fixture's camera sits off the world origin, so a mapping that ignored its
 * position would fail. Changes to the screen size and orthographic size must show in the next
 * conversion.
 */
#include "TestEngine.h"

#include "engine/Screen.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

struct CameraTest : ::testing::Test {
    // 400 × 800 pixels; a camera 5 units half-height: 80 pixels a unit.
    HeadlessEngine eng{EngineConfig{.headless = true, .screenWidth = 400, .screenHeight = 800}};
    Camera* cam = nullptr;
    void SetUp() override {
        auto* o = eng.scene().CreateObject("Main Camera");
        o->transform.SetPosition({2, -1, -10});
        cam = o->AddComponent<Camera>();
        cam->orthographicSize = 5;
    }
};

TEST_F(CameraTest, ScreenOriginIsTopLeftAndYPointsDown) {
    // The 400 pixel width spans 5 units, hence the 2.5 to either side. In the last case 80 pixels
    // right of and 80 above the centre add one unit to x and one to y.
    struct Case {
        Vector2 screen;
        Vector2 world;
    } cases[] = {
        {{200, 400}, {2, -1}},        // centre: the camera's position
        {{0, 0}, {2 - 2.5f, -1 + 5}}, // top left
        {{400, 800}, {2 + 2.5f, -1 - 5}},
        {{280, 320}, {3, 0}},
    };
    for (const Case& c : cases) {
        Vector3 w = cam->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4f) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(w.y, c.world.y, 1e-4f) << c.screen.x << "," << c.screen.y;
        Vector2 back = cam->WorldToScreenPoint(w);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
    }
    EXPECT_FLOAT_EQ(cam->unitsPerPixel(), 10.0f / 800);
    EXPECT_FLOAT_EQ(Camera::aspect(), 0.5f);
}

TEST_F(CameraTest, MappingFollowsScreenSizeAndOrthographicSize) {
    Screen::Set(800, 400, 160);
    cam->orthographicSize = 2;
    // Half the height is now 2 units and the aspect 800 / 400 = 2, so half the width is 4.
    Vector3 w = cam->ScreenToWorldPoint({0, 0});
    EXPECT_NEAR(w.x, 2 - 4, 1e-4f);
    EXPECT_NEAR(w.y, -1 + 2, 1e-4f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    auto* other = eng.scene().CreateObject("Second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), other);
    other->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The second camera is still on an inactive object, so enabling the first makes it the main
    // one again.
    cam->SetEnabled(true);
    EXPECT_EQ(Camera::main(), cam);
}

} // namespace
