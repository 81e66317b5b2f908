// On the software renderer plain shapes are drawn once into an atlas and copied from
// there: every frame must match, pixel for pixel, the same items with their triangles
// filled every frame, and a shape whose colour, size, corner or place changes must
// show the change (no stale picture), also once the atlas has filled up.
#include "SoftwareTarget.h"
#include "engine/Screen.h"
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace engine;
using namespace testing_support;

namespace {

// The cached layer off (its own test covers it).
struct ShapeTarget : SoftwareTarget {
    ShapeTarget(int w, int h, bool shapeCache) : SoftwareTarget(w, h, false, shapeCache) {}
};

// A wall of bricks as the game draws them: rounded boxes with a vertical gradient and
// their number, at fractional places; plus what else a frame holds: a translucent
// panel, a clipped shape, a turned star and diamond, a beam, shapes crossing the
// target's edges, a half-filled bar, a ring too big for the sprite sheet and a dimming
// overlay far larger than the target.
struct ShapeFrame {
    DrawList list;
    Color background = Color::RGBA8(18, 20, 34);
    Color brick = Color::RGBA8(230, 90, 60);
    float brickSide = 27.3f;
    float corner = 6.5f;
    float shift = 0;
    std::string number = "17";
    void Build() {
        list.Clear();
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 6; ++col) {
                const Vector2 c{17.4f + col * 31.0f + shift, 20.7f + row * 31.15f};
                DrawItem b = Item(Shape::roundedBox, c, {brickSide, brickSide}, brick);
                b.cornerRadius = corner;
                b.useGradient = true;
                b.color2 = Color::RGBA8(120, 40, 200);
                list.Add(b);
                DrawItem t = Item(Shape::box, c, {brickSide, brickSide}, Color::White());
                t.text = number;
                t.fontPx = 12;
                list.Add(t);
            }
        DrawItem panel = Item(Shape::roundedBox, {100, 190}, {170, 60}, Color::RGBA8(250, 250, 250, 120));
        panel.cornerRadius = 12;
        list.Add(panel);
        DrawItem clipped = Item(Shape::roundedBox, {60, 190}, {50, 50}, Color::RGBA8(40, 200, 90, 220));
        clipped.cornerRadius = 9;
        clipped.clip = Rect{45, 175, 30, 20};
        list.Add(clipped);
        DrawItem star = Item(Shape::star, {150.3f, 240.6f}, {40, 40}, Color::RGBA8(255, 220, 0));
        star.rotation = 17;
        list.Add(star);
        DrawItem diamond = Item(Shape::diamond, {40.5f, 250.2f}, {30, 44}, Color::RGBA8(0, 180, 255, 200));
        diamond.rotation = -31;
        list.Add(diamond);
        DrawItem beam = Item(Shape::beam, {100, 275}, {150, 10}, Color::RGBA8(255, 60, 200));
        beam.rotation = 4;
        list.Add(beam);
        // Across the left and top edges (negative coordinates) and the right one.
        DrawItem left = Item(Shape::roundedBox, {-3.6f, 120.4f}, {30, 30}, Color::RGBA8(200, 200, 255));
        left.cornerRadius = 8;
        list.Add(left);
        list.Add(Item(Shape::triangle, {90.2f, -4.7f}, {26, 22}, Color::RGBA8(255, 255, 255, 180)));
        list.Add(Item(Shape::cross, {198.7f, 150.5f}, {24, 24}, Color::RGBA8(255, 120, 0)));
        DrawItem bar = Item(Shape::roundedBox, {100, 225}, {120, 14}, Color::RGBA8(90, 255, 90));
        bar.cornerRadius = 7;
        bar.fill = 0.37f;
        list.Add(bar);
        DrawItem ring = Item(Shape::ring, {100, 150}, {280, 280}, Color::RGBA8(255, 255, 255, 60));
        ring.thickness = 5;
        list.Add(ring);
        list.Add(Item(Shape::box, {100.4f, 160.2f}, {1480, 2560}, Color::RGBA8(0, 0, 0, 115)));
    }
};

class ShapeCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { Screen::Set(200, 300, 160); }
    void TearDown() override {
        Screen::SetMaxAspect(0);
        Screen::Set(200, 300, 160);
    }
    ShapeFrame frame;
    ShapeTarget cached{200, 300, true}, plain{200, 300, false};

    // Draws the frame on both renderers and expects the same pixels; returns the cached
    // renderer's counters.
    RenderStats DrawBoth(const std::string& when) {
        frame.Build();
        cached.renderer->Draw(frame.list, frame.background);
        plain.renderer->Draw(frame.list, frame.background);
        const Difference d = Compare(cached.surface, plain.surface);
        EXPECT_EQ(d.most, 0) << when << ": differs at (" << d.x << ", " << d.y << ")";
        return cached.renderer->lastFrameStats();
    }
};

TEST_F(ShapeCacheTest, CopiedShapesMatchFilledTrianglesAndAreDrawnOnce) {
    const RenderStats first = DrawBoth("first frame");
    // Every plain shape is copied; the dimming overlay (larger than an atlas place) gets
    // a picture of its own, cut to the target, once it is seen a second time (a big
    // shape that changes every frame is filled as it is).
    const int shapes = 24 + 11;
    EXPECT_EQ(first.cachedShapes, shapes - 1);
    // Bricks a whole number of pixels apart share one picture (one a row here, the rows
    // a fraction of a pixel apart).
    EXPECT_EQ(first.shapesMade, 4 + 10);
    EXPECT_EQ(plain.renderer->lastFrameStats().cachedShapes, 0);
    const RenderStats second = DrawBoth("second frame");
    EXPECT_EQ(second.cachedShapes, shapes);
    EXPECT_EQ(second.shapesMade, 1);
    for (int f = 0; f < 3; ++f) {
        const RenderStats st = DrawBoth("steady frame " + std::to_string(f));
        EXPECT_EQ(st.cachedShapes, shapes);
        EXPECT_EQ(st.shapesMade, 0) << "steady frame " << f;
    }
}

TEST_F(ShapeCacheTest, AChangedShapeIsDrawnAnewAndNothingStaleShows) {
    struct Case {
        const char* what;
        std::function<void(ShapeFrame&)> change;
        bool newPictures; // the bricks' pictures are made again
    };
    const Case cases[] = {
        {"brick colour", [](ShapeFrame& f) { f.brick = Color::RGBA8(231, 90, 60); }, true},
        {"brick size (hit animation)", [](ShapeFrame& f) { f.brickSide = 25.9f; }, true},
        {"corner radius", [](ShapeFrame& f) { f.corner = 3.2f; }, true},
        {"a fraction of a pixel further", [](ShapeFrame& f) { f.shift = 0.45f; }, true},
        {"brick number", [](ShapeFrame& f) { f.number = "18"; }, false},
        {"background", [](ShapeFrame& f) { f.background = Color::RGBA8(60, 10, 10); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int f = 0; f < 2; ++f)
            DrawBoth("before");
        c.change(frame);
        const RenderStats st = DrawBoth("after");
        if (c.newPictures)
            EXPECT_GT(st.shapesMade, 0);
        else
            EXPECT_EQ(st.shapesMade, 0);
        EXPECT_EQ(DrawBoth("the frame after").shapesMade, 0);
    }
}

TEST_F(ShapeCacheTest, AFullAtlasIsEmptiedAndTheFramesStayTheSame) {
    // A brick growing by a pixel a frame, each size a new picture, in a list of 120
    // large shapes: the atlas fills within a few frames.
    int madeAfterFull = 0;
    bool full = false;
    for (int f = 0; f < 12; ++f) {
        frame.Build();
        for (int k = 0; k < 120; ++k) {
            DrawItem big =
                Item(Shape::roundedBox, {100.0f + static_cast<float>(k % 7), 150},
                     {150.0f + static_cast<float>(f * 120 + k) * 0.5f, 150}, Color::RGBA8(20, 200, 120, 150));
            big.cornerRadius = 20;
            frame.list.Add(big);
        }
        cached.renderer->Draw(frame.list, frame.background);
        plain.renderer->Draw(frame.list, frame.background);
        const Difference d = Compare(cached.surface, plain.surface);
        ASSERT_EQ(d.most, 0) << "frame " << f << " differs at (" << d.x << ", " << d.y << ")";
        const RenderStats& st = cached.renderer->lastFrameStats();
        if (full) madeAfterFull += st.shapesMade;
        // Shapes that found no room were filled as they are; the atlas is emptied
        // before the next frame, which makes pictures again.
        full = full || (f > 0 && st.cachedShapes < 35 + 120);
    }
    EXPECT_TRUE(full);
    EXPECT_GT(madeAfterFull, 120);
}

// A concave corner's soft edge folds over the fill, so some pixels there are blended
// twice when the triangles are filled one by one: such shapes are filled as they are,
// not copied from a picture (which holds each pixel once).
TEST_F(ShapeCacheTest, ShapesWhoseTrianglesOverlapAreFilledAsTheyAre) {
    DrawList list;
    int arrows = 0;
    for (int k = 0; k < 36; ++k) {
        DrawItem a =
            Item(Shape::arrow,
                 {30.0f + static_cast<float>(k % 6) * 28.3f, 30.0f + static_cast<float>(k / 6) * 45.7f},
                 {44, 20}, Color::RGBA8(240, 242, 250, 235));
        a.rotation = static_cast<float>(k) * 10.0f + 3;
        list.Add(a);
        ++arrows;
    }
    for (int f = 0; f < 2; ++f) {
        cached.renderer->Draw(list, frame.background);
        plain.renderer->Draw(list, frame.background);
        const Difference d = Compare(cached.surface, plain.surface);
        ASSERT_EQ(d.most, 0) << "frame " << f << " differs at (" << d.x << ", " << d.y << ")";
        const int copied = cached.renderer->lastFrameStats().cachedShapes;
        EXPECT_LT(copied, arrows);
        EXPECT_GT(copied, 0);
    }
}

// Pictures made while the screen is drawn into its column of a wider display, while a
// clip is set, and while the cached layer is drawn (its own target), leave the target,
// the column and the clip as they were for the shapes after them.
TEST_F(ShapeCacheTest, MakingAPictureKeepsTheClipAndTheColumn) {
    Screen::SetMaxAspect(0.5f);
    Screen::SetDisplay(200, 300, 160, {});
    ASSERT_LT(Screen::column().width, 200);
    cached.renderer->setLayerCache(true);
    DrawList list;
    // Clipped shapes of three sizes, then a shape that moves every frame (the rest is
    // the layer's).
    DrawItem ball = Item(Shape::roundedBox, {20, 200}, {30, 30}, Color::RGBA8(255, 80, 80));
    ball.cornerRadius = 4;
    bool layerMadePictures = false;
    for (int f = 0; f < 5; ++f) {
        // The first frames fill every triangle: the layer, drawn on the third, makes
        // the pictures.
        cached.renderer->setShapeCache(f >= 2);
        list.items.clear();
        for (int k = 0; k < 3; ++k) {
            DrawItem s = Item(Shape::roundedBox, {40.0f + 40 * k, 100}, {40.0f + static_cast<float>(k), 40},
                              Color::RGBA8(255, 255, 255, 200));
            s.cornerRadius = 6;
            s.clip = Rect{30, 90, 100, 20};
            list.Add(s);
        }
        ball.center.x = 20.0f + 7.5f * static_cast<float>(f);
        list.Add(ball);
        cached.renderer->Draw(list, frame.background);
        plain.renderer->Draw(list, frame.background);
        const Difference d = Compare(cached.surface, plain.surface);
        ASSERT_EQ(d.most, 0) << "frame " << f << " differs at (" << d.x << ", " << d.y << ")";
        const RenderStats& st = cached.renderer->lastFrameStats();
        layerMadePictures = layerMadePictures || (st.layerRedrawn && st.shapesMade >= 3);
    }
    EXPECT_TRUE(layerMadePictures);
}

} // namespace
