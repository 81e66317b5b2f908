// The software renderer copies the frame's unchanged leading items from a cached
// layer: every frame must match, pixel for pixel, the same items drawn one by one, and
// the layer must be drawn anew as soon as anything it shows changes.
#include "RenderFixture.h"
#include "SoftwareTarget.h"

#include "engine/Screen.h"
#include "engine/render/Renderer.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace engine;
using namespace testing_support;

namespace {

// The shape cache as it ships (on).
struct Target : SoftwareTarget {
    Target(int w, int h, bool cache) : SoftwareTarget(w, h, cache, true) {}
};

// A frame like the game's: a gradient background, walls, a HUD frame with its text, a
// clipped panel, then a ball that moves every frame.
struct Frame {
    DrawList list;
    Color background = Color::RGBA8(10, 20, 40);
    float ball = 0;
    void Build() {
        list.Clear();
        DrawItem bg = Item(Shape::box, {100, 150}, {200, 300}, Color::RGBA8(30, 40, 90));
        bg.useGradient = true;
        bg.color2 = Color::RGBA8(90, 20, 60);
        list.Add(bg);
        list.Add(Item(Shape::box, {4, 150}, {8, 300}, Color::RGBA8(200, 200, 220)));
        DrawItem frame = Item(Shape::roundedBox, {100, 24}, {180, 36}, Color::RGBA8(250, 250, 250, 140));
        frame.cornerRadius = 10;
        list.Add(frame);
        list.Add(Item(Shape::ring, {30, 24}, {24, 24}, Color::RGBA8(255, 200, 0)));
        DrawItem score = Item(Shape::box, {100, 24}, {120, 30}, Color::White());
        score.text = hud;
        score.fontPx = 20;
        list.Add(score);
        DrawItem panel = Item(Shape::circle, {150, 200}, {80, 80}, Color::RGBA8(0, 200, 120, 200));
        panel.clip = Rect{120, 170, 40, 40};
        list.Add(panel);
        list.Add(Item(Shape::circle, {40 + ball, 250}, {14, 14}, Color::RGBA8(255, 80, 80)));
        ball += 3.5f;
    }
    std::string hud = "1280";
};

class LayerCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { Screen::Set(200, 300, 160); }
    void TearDown() override {
        Screen::SetMaxAspect(0);
        Screen::Set(200, 300, 160);
    }
    Frame frame;
    Target cached{200, 300, true}, plain{200, 300, false};

    // Draws the frame on both renderers; returns the cached renderer's counters.
    RenderStats DrawBoth() {
        frame.Build();
        cached.renderer->Draw(frame.list, frame.background);
        plain.renderer->Draw(frame.list, frame.background);
        return cached.renderer->lastFrameStats();
    }
};

TEST_F(LayerCacheTest, SteadyFramesCopyTheUnchangedItemsAndMatchDrawingThemAll) {
    int copiedFrames = 0;
    for (int f = 0; f < 8; ++f) {
        const RenderStats st = DrawBoth();
        ASSERT_EQ(DifferentPixels(cached.surface, plain.surface), 0) << "frame " << f;
        if (st.layerItems > 0) {
            ++copiedFrames;
            // Everything but the moving ball comes from the layer.
            EXPECT_EQ(st.layerItems, 6) << "frame " << f;
        }
    }
    // Drawn once on the third frame (after the part stayed the same twice), then copied.
    EXPECT_EQ(copiedFrames, 6);
    EXPECT_EQ(plain.renderer->lastFrameStats().layerItems, 0);
}

TEST_F(LayerCacheTest, LayerIsDrawnAnewWhenWhatItShowsChanges) {
    struct Case {
        const char* what;
        std::function<void(Frame&)> change;
    };
    const Case cases[] = {
        {"HUD text", [](Frame& f) { f.hud = "1290"; }},
        {"background colour", [](Frame& f) { f.background = Color::RGBA8(60, 10, 10); }},
        {"screen column",
         [](Frame&) {
             Screen::SetMaxAspect(0.5f);
             Screen::SetDisplay(200, 300, 160, {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int f = 0; f < 4; ++f)
            DrawBoth();
        ASSERT_GT(cached.renderer->lastFrameStats().layerItems, 0);
        c.change(frame);
        // Every frame after the change matches, through the layer's redraw.
        bool redrawn = false;
        for (int f = 0; f < 4; ++f) {
            const RenderStats st = DrawBoth();
            redrawn = redrawn || st.layerRedrawn;
            ASSERT_EQ(DifferentPixels(cached.surface, plain.surface), 0) << "frame " << f << " after";
        }
        EXPECT_TRUE(redrawn);
    }
}

// The same in the program's headless presenter, across a change of the screen's size.
class LayerCachePresenterTest : public RenderFixture {};

TEST_F(LayerCachePresenterTest, CachedFramesMatchAFreshDrawingAfterAResize) {
    Sprite({0, 0, 0}, {4, 6}, Color::RGBA8(40, 160, 90));
    auto* ball = Sprite({-2, -3, 0}, {0.5f, 0.5f}, Color::RGBA8(250, 80, 80), 5, Shape::circle);
    for (int f = 0; f < 5; ++f) {
        ball->transform().SetPosition({-2 + 0.2f * static_cast<float>(f), -3, 0});
        Draw(0, 0);
    }
    EXPECT_GT(presenter.lastFrameStats().layerItems, 0);
    eng.engine.Resize(160, 240);
    for (int f = 0; f < 4; ++f) {
        ball->transform().SetPosition({-1 + 0.2f * static_cast<float>(f), -3, 0});
        Draw(0, 0);
        engine::OffscreenPresenter fresh;
        ASSERT_TRUE(fresh.Render(eng.scene(), eng.engine.physicsAlpha()));
        ASSERT_EQ(presenter.surface()->w, 160);
        ASSERT_EQ(DifferentPixels(presenter.surface(), fresh.surface()), 0) << "frame " << f;
    }
}

} // namespace
