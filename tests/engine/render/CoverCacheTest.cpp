// The software renderer's cover: once the list has kept its length for a while, the
// items that stay the same are drawn once into a texture, and each frame copies it and
// draws only the regions of what moves or changed, from the background up. Every frame
// must match, pixel for pixel, the same items drawn one by one, whatever changes.
#include "SoftwareTarget.h"

#include <gtest/gtest.h>

#include "engine/Screen.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace testing_support;

namespace {

// The menu over a game like the program's: the field, walls, a row of bricks with
// their numbers, balls flying among them, a dimming overlay over everything, a panel
// with a big (scaled) title and a round button; everything but the balls stays put.
struct MenuFrame {
    Color background = Color::RGBA8(12, 16, 30);
    std::vector<Color> brickColors;
    std::vector<std::string> numbers;
    std::vector<float> brickSides;
    std::vector<Vector2> balls{{30, 200}, {150, 260}};
    std::vector<Vector2> ballSteps{{1.7f, -2.3f}, {-2.1f, -1.4f}};
    bool extraLabel = false;
    float overlayAlpha = 150;
    int frame = 0;
    DrawList list;

    MenuFrame() {
        for (int i = 0; i < 5; ++i) {
            brickColors.push_back(
                Color::RGBA8(static_cast<uint8_t>(200 - 30 * i), 90, static_cast<uint8_t>(60 + 35 * i)));
            numbers.push_back(std::to_string(3 + 11 * i));
            brickSides.push_back(30);
        }
    }

    void Build() {
        list.Clear();
        DrawItem field = Item(Shape::box, {100, 150}, {200, 300}, Color::RGBA8(30, 40, 90));
        field.useGradient = true;
        field.color2 = Color::RGBA8(90, 20, 60);
        list.Add(field);
        list.Add(Item(Shape::box, {3, 150}, {6, 300}, Color::RGBA8(200, 200, 220)));
        list.Add(Item(Shape::box, {197, 150}, {6, 300}, Color::RGBA8(200, 200, 220)));
        for (size_t i = 0; i < brickColors.size(); ++i) {
            const Vector2 at{24 + 38 * static_cast<float>(i), 60};
            DrawItem brick = Item(Shape::roundedBox, at, {brickSides[i], brickSides[i]}, brickColors[i]);
            brick.cornerRadius = 5;
            list.Add(brick);
            DrawItem number = Item(Shape::box, at, {brickSides[i], brickSides[i]}, Color::White());
            number.text = numbers[i];
            number.fontPx = 14;
            list.Add(number);
        }
        if (extraLabel) {
            DrawItem label = Item(Shape::box, {62, 90}, {40, 20}, Color::RGBA8(255, 230, 120));
            label.text = "+1";
            label.fontPx = 16;
            list.Add(label);
        }
        for (size_t b = 0; b < balls.size(); ++b) {
            DrawItem ball = Item(Shape::circle, balls[b], {12, 12}, Color::RGBA8(255, 255, 255));
            ball.useGradient = true;
            ball.color2 = Color::RGBA8(120, 170, 255);
            list.Add(ball);
        }
        list.Add(Item(Shape::box, {100, 150}, {200, 300},
                      Color::RGBA8(0, 0, 0, static_cast<uint8_t>(overlayAlpha))));
        DrawItem panel = Item(Shape::roundedBox, {100, 150}, {150, 110}, Color::RGBA8(240, 240, 250, 60));
        panel.cornerRadius = 12;
        list.Add(panel);
        DrawItem title = Item(Shape::box, {100, 130}, {140, 50}, Color::RGBA8(255, 210, 90));
        title.text = "ZENTRIX";
        title.fontPx = 41; // above the sheet's own sizes: glyphs scaled from a nearby set
        list.Add(title);
        list.Add(Item(Shape::circle, {100, 180}, {33, 33}, Color::RGBA8(90, 220, 140)));
        // The balls bounce inside the field, crossing the title and the button.
        for (size_t b = 0; b < balls.size(); ++b) {
            balls[b].x += ballSteps[b].x;
            balls[b].y += ballSteps[b].y;
            if (balls[b].x < 12 || balls[b].x > 188) ballSteps[b].x = -ballSteps[b].x;
            if (balls[b].y < 12 || balls[b].y > 288) ballSteps[b].y = -ballSteps[b].y;
        }
        ++frame;
    }
};

class CoverCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { Screen::Set(200, 300, 160); }
    MenuFrame menu;
    SoftwareTarget cached{200, 300, true, true}, plain{200, 300, false, false};
    int coverBuilds = 0;

    RenderStats DrawBoth() {
        menu.Build();
        cached.renderer->Draw(menu.list, menu.background);
        plain.renderer->Draw(menu.list, menu.background);
        const RenderStats& st = cached.renderer->lastFrameStats();
        coverBuilds += st.coverRedrawn ? 1 : 0;
        return st;
    }
    // Draws `frames` frames, each compared with the uncached one.
    void DrawAndCompare(int frames, const char* when) {
        for (int f = 0; f < frames; ++f) {
            DrawBoth();
            const Difference d = Compare(cached.surface, plain.surface);
            ASSERT_EQ(d.most, 0) << when << ", frame " << f << ": at " << d.x << "," << d.y;
        }
    }
};

TEST_F(CoverCacheTest, SteadyFramesDrawOnlyTheMovingBallsAndMatchDrawingEverything) {
    int coverFrames = 0;
    for (int f = 0; f < 50; ++f) {
        const RenderStats st = DrawBoth();
        const Difference d = Compare(cached.surface, plain.surface);
        ASSERT_EQ(d.most, 0) << "frame " << f << ": at " << d.x << "," << d.y;
        if (!st.coverUsed) continue;
        ++coverFrames;
        // Everything but the two balls is in the cover; a region or two each frame.
        EXPECT_EQ(st.coverItems, static_cast<int>(menu.list.items.size()) - 2) << "frame " << f;
        EXPECT_GE(st.coverRects, 1);
        EXPECT_LE(st.coverRects, 2);
    }
    // Drawn once, after the list has kept its length for 30 frames; used from then on.
    EXPECT_EQ(coverBuilds, 1);
    EXPECT_GE(coverFrames, 18);
    EXPECT_EQ(plain.renderer->lastFrameStats().coverUsed, false);
}

TEST_F(CoverCacheTest, ChangedItemsAreDrawnAnewAndNothingStaleShows) {
    struct Case {
        const char* what;
        std::function<void(MenuFrame&)> change;
        bool keepsCover; // the cover stays in use through the change
    };
    const Case cases[] = {
        {"brick colour", [](MenuFrame& m) { m.brickColors[1] = Color::RGBA8(20, 220, 40); }, true},
        {"brick number", [](MenuFrame& m) { m.numbers[2] = "8"; }, true},
        {"brick shrinks", [](MenuFrame& m) { m.brickSides[3] = 18; }, true},
        {"label comes", [](MenuFrame& m) { m.extraLabel = true; }, true},
        {"ball goes",
         [](MenuFrame& m) {
             m.balls.pop_back();
             m.ballSteps.pop_back();
         },
         true},
        {"brick goes",
         [](MenuFrame& m) {
             m.brickColors.erase(m.brickColors.begin() + 1);
             m.numbers.erase(m.numbers.begin() + 1);
             m.brickSides.erase(m.brickSides.begin() + 1);
         },
         true},
        // (The whole target changes: drawn whole, then the cover is drawn anew.)
        {"overlay lighter", [](MenuFrame& m) { m.overlayAlpha = 90; }, false},
        {"background colour", [](MenuFrame& m) { m.background = Color::RGBA8(60, 10, 10); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu = MenuFrame{};
        DrawAndCompare(35, "before");
        ASSERT_TRUE(cached.renderer->lastFrameStats().coverUsed);
        c.change(menu);
        bool settled = false, used = true;
        for (int f = 0; f < 8; ++f) {
            const RenderStats st = DrawBoth();
            const Difference d = Compare(cached.surface, plain.surface);
            ASSERT_EQ(d.most, 0) << "frame " << f << " after: at " << d.x << "," << d.y;
            settled = settled || st.coverSettled > 0;
            used = used && st.coverUsed;
        }
        if (c.keepsCover) {
            EXPECT_TRUE(used);
            // What changed and then stayed is painted into the cover: the frames go
            // back to drawing only the balls' regions.
            if (std::string(c.what) != "ball goes") {
                EXPECT_TRUE(settled);
            }
            const RenderStats& st = cached.renderer->lastFrameStats();
            EXPECT_EQ(st.coverItems, static_cast<int>(menu.list.items.size() - menu.balls.size()));
            EXPECT_LE(st.coverRects, static_cast<int>(menu.balls.size()));
        } else {
            EXPECT_FALSE(used);
        }
        // Later frames through the cover's redraw, if there is one, match too.
        DrawAndCompare(30, "later");
        EXPECT_TRUE(cached.renderer->lastFrameStats().coverUsed);
    }
}

// Frames drawn over the cover do not use the cached layer of leading items; the first
// frame drawn whole again must not find it showing items that changed meanwhile.
TEST_F(CoverCacheTest, TheLayerIsDroppedWhenItsItemsChangeWhileTheCoverIsInUse) {
    DrawAndCompare(35, "before");
    ASSERT_TRUE(cached.renderer->lastFrameStats().coverUsed);
    menu.brickColors[0] = Color::RGBA8(250, 120, 0); // near the list's head: in the layer
    for (int f = 0; f < 5; ++f) {
        DrawBoth();
        ASSERT_EQ(DifferentPixels(cached.surface, plain.surface), 0) << "frame " << f << " after the brick";
        EXPECT_TRUE(cached.renderer->lastFrameStats().coverUsed) << "frame " << f << " after the brick";
    }
    menu.overlayAlpha = 60; // the whole target changes: drawn whole
    DrawAndCompare(3, "overlay changed");
}

TEST_F(CoverCacheTest, FramesWhereMostOfTheTargetMovesAreDrawnWhole) {
    // Forty balls spread over the field: their regions cover more than half of it.
    menu.balls.clear();
    menu.ballSteps.clear();
    for (int i = 0; i < 40; ++i) {
        menu.balls.push_back({12 + static_cast<float>(i % 8) * 24, 20 + static_cast<float>(i / 8) * 60});
        menu.ballSteps.push_back({0.9f, 1.3f});
    }
    for (int f = 0; f < 40; ++f) {
        menu.Build();
        // Balls 40 px wide instead of 12.
        for (auto& item : menu.list.items)
            if (item.shape == Shape::circle && item.useGradient) item.size = {40, 40};
        cached.renderer->Draw(menu.list, menu.background);
        plain.renderer->Draw(menu.list, menu.background);
        const Difference d = Compare(cached.surface, plain.surface);
        ASSERT_EQ(d.most, 0) << "frame " << f << ": at " << d.x << "," << d.y;
        if (f >= 32) {
            EXPECT_FALSE(cached.renderer->lastFrameStats().coverUsed) << "frame " << f;
        }
    }
}

} // namespace
