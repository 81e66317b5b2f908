// On the software renderer a disc from the sprite sheet whose top and bottom colours
// differ (a ball) is copied from two pictures in the shape atlas instead of being
// filled as two textured triangles: every frame must match, pixel for pixel, the same
// items drawn with the caches off, over whatever lies under the disc, at any sub-pixel
// place, clipped, across the target's edges and in the screen's column, and a ball
// whose colour, size or place changes must show the change, also once the atlas has
// filled up.
#include "SoftwareTarget.h"
#include "engine/Screen.h"
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace engine;
using namespace testing_support;

namespace {

struct DiscTarget : SoftwareTarget {
    DiscTarget(int w, int h, bool caches) : SoftwareTarget(w, h, caches, caches) {}
};

DrawItem Ball(Vector2 center, float diameter, Color top, Color bottom) {
    DrawItem b;
    b.shape = Shape::circle;
    b.center = center;
    b.size = {diameter, diameter};
    b.color = top;
    b.color2 = bottom;
    b.useGradient = true;
    return b;
}

// What lies under the balls: a gradient field and a few translucent bricks, so that
// every ball blends over pixels of many colours.
void Field(DrawList& list) {
    DrawItem sky;
    sky.shape = Shape::box;
    sky.center = {100, 150};
    sky.size = {200, 300};
    sky.color = Color::RGBA8(20, 180, 240);
    sky.color2 = Color::RGBA8(250, 30, 90);
    sky.useGradient = true;
    list.Add(sky);
    for (int k = 0; k < 5; ++k) {
        DrawItem brick;
        brick.shape = Shape::roundedBox;
        brick.center = {25.0f + 37.3f * static_cast<float>(k), 60.0f + 45.5f * static_cast<float>(k)};
        brick.size = {34, 34};
        brick.cornerRadius = 6;
        brick.color = Color::RGBA8(255, 240, 40, 170);
        list.Add(brick);
    }
}

class GradientDiscCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { Screen::Set(200, 300, 160); }
    void TearDown() override {
        Screen::SetMaxAspect(0);
        Screen::Set(200, 300, 160);
    }
    DiscTarget cached{200, 300, true}, plain{200, 300, false};

    RenderStats DrawBoth(const DrawList& list, const std::string& when) {
        const Color background = Color::RGBA8(18, 20, 34);
        cached.renderer->Draw(list, background);
        plain.renderer->Draw(list, background);
        const Difference d = Compare(cached.surface, plain.surface);
        EXPECT_EQ(d.most, 0) << when << ": differs at (" << d.x << ", " << d.y << ")";
        return cached.renderer->lastFrameStats();
    }
};

// Balls of several sizes and colour pairs (opaque, translucent, a ring, one barely
// visible) at places a step of a fraction of a pixel apart, over the field, one of them
// clipped and some across the target's edges.
TEST_F(GradientDiscCacheTest, CopiedBallsMatchTexturedTrianglesAndArePaintedOnce) {
    struct Kind {
        float diameter;
        Color top, bottom;
        Shape shape;
    };
    const Kind kinds[] = {
        {14.0f, Color::RGBA8(255, 255, 255), Color::RGBA8(120, 180, 255), Shape::circle},
        {23.6f, Color::RGBA8(255, 120, 40, 200), Color::RGBA8(90, 20, 160, 140), Shape::circle},
        {9.0f, Color::RGBA8(250, 250, 60), Color::RGBA8(250, 250, 60, 30), Shape::circle},
        {31.0f, Color::RGBA8(0, 255, 160), Color::RGBA8(255, 0, 60), Shape::ring},
        {5.0f, Color::RGBA8(255, 255, 255, 3), Color::RGBA8(0, 0, 0, 1), Shape::circle},
    };
    auto build = [&](DrawList& list) {
        list.Clear();
        Field(list);
        int k = 0;
        for (const Kind& kind : kinds)
            for (int step = 0; step < 8; ++step, ++k) {
                const Vector2 at{12.0f + 23.0f * static_cast<float>(step) + 0.13f * static_cast<float>(step),
                                 20.0f + 52.0f * static_cast<float>(&kind - kinds) +
                                     0.37f * static_cast<float>(step)};
                DrawItem b = Ball(at, kind.diameter, kind.top, kind.bottom);
                b.shape = kind.shape;
                if (kind.shape == Shape::ring) b.thickness = 5;
                list.Add(b);
            }
        DrawItem clipped = Ball({100.4f, 200.6f}, 40, Color::RGBA8(255, 0, 255), Color::RGBA8(0, 255, 0));
        clipped.clip = Rect{90, 190, 17, 13};
        list.Add(clipped);
        list.Add(Ball({-4.3f, 130.2f}, 20, Color::RGBA8(255, 255, 255), Color::RGBA8(255, 60, 60)));
        list.Add(Ball({198.6f, -3.1f}, 20, Color::RGBA8(255, 255, 255), Color::RGBA8(255, 60, 60)));
        list.Add(Ball({150.5f, 302.2f}, 20, Color::RGBA8(255, 255, 255), Color::RGBA8(255, 60, 60)));
    };
    DrawList list;
    build(list);
    const RenderStats first = DrawBoth(list, "first frame");
    EXPECT_GE(first.cachedShapes, 40);
    EXPECT_GT(first.shapesMade, 0);
    // The same frame again: every ball is a copy, none painted anew.
    const RenderStats again = DrawBoth(list, "second frame");
    EXPECT_EQ(again.shapesMade, 0);
    EXPECT_EQ(again.cachedShapes, first.cachedShapes);
}

// A ball that moves by fractions of a pixel, changes colour or size, or is drawn in
// the screen's column of a wider display shows exactly that, frame after frame (no
// picture of another key shows).
TEST_F(GradientDiscCacheTest, AChangedBallIsPaintedAnewAndNothingStaleShows) {
    struct Change {
        const char* what;
        Vector2 center;
        float diameter;
        Color top;
    };
    const Change changes[] = {
        {"at first", {50.2f, 50.2f}, 20, Color::RGBA8(255, 255, 255)},
        {"moved a fifth of a pixel", {50.4f, 50.2f}, 20, Color::RGBA8(255, 255, 255)},
        {"moved down a pixel", {50.4f, 51.2f}, 20, Color::RGBA8(255, 255, 255)},
        {"back where it was", {50.2f, 50.2f}, 20, Color::RGBA8(255, 255, 255)},
        {"another top colour", {50.2f, 50.2f}, 20, Color::RGBA8(255, 254, 255)},
        {"translucent", {50.2f, 50.2f}, 20, Color::RGBA8(255, 255, 255, 128)},
        {"a pixel larger", {50.2f, 50.2f}, 21, Color::RGBA8(255, 255, 255)},
    };
    DrawList list;
    Screen::SetMaxAspect(0.5f);
    for (int column = 0; column < 2; ++column) {
        if (column) Screen::SetDisplay(200, 300, 160, {});
        for (const Change& c : changes) {
            list.Clear();
            Field(list);
            list.Add(Ball(c.center, c.diameter, c.top, Color::RGBA8(40, 90, 255)));
            DrawBoth(list, std::string(c.what) + (column ? " (in the column)" : ""));
        }
    }
}

// Far more balls of different colours than the atlas holds: it is emptied once during
// the frame, later balls go out as quads, and every frame stays the same as without the
// caches (nothing copied from a place another picture took).
TEST_F(GradientDiscCacheTest, AFullAtlasIsEmptiedAndTheFramesStayTheSame) {
    DrawList list;
    for (int f = 0; f < 3; ++f) {
        list.Clear();
        Field(list);
        for (int k = 0; k < 3000; ++k) {
            const Vector2 at{static_cast<float>(k % 40) * 5.1f + 3.3f,
                             static_cast<float>(k / 40) * 4.05f + 2.6f};
            const auto shade = static_cast<uint8_t>((k + f * 7) % 256);
            list.Add(Ball(at, 24.5f, Color::RGBA8(255, shade, static_cast<uint8_t>(k / 256 * 20)),
                          Color::RGBA8(shade, 0, 255, 220)));
        }
        const RenderStats st = DrawBoth(list, "frame " + std::to_string(f));
        EXPECT_GT(st.cachedShapes, 0);
    }
}

} // namespace
