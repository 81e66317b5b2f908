#pragma once
// A headless engine with a camera on a small screen, an off-screen presenter, and
// pixel probes on what it drew.
#include "TestEngine.h"

#include "engine/render/Render.h"
#include "engine/sdl/OffscreenPresenter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace testing_support {

struct Rgb {
    int r, g, b;
};

// The pixel at (x, y) of any surface, as 8-bit channels.
inline Rgb PixelAt(SDL_Surface* s, int x, int y) {
    SDL_Surface* c = s->format->format == SDL_PIXELFORMAT_RGB888
                         ? s
                         : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    Uint32 p = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(c->pixels) + y * c->pitch + x * 4);
    Uint8 r, g, b;
    SDL_GetRGB(p, c->format, &r, &g, &b);
    if (c != s) SDL_FreeSurface(c);
    return {r, g, b};
}

inline bool Near(Rgb a, Rgb b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline ::testing::AssertionResult IsColor(Rgb actual, Rgb expected, int tolerance = 12) {
    if (Near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << actual.r << "," << actual.g << "," << actual.b << ") expected (" << expected.r
           << "," << expected.g << "," << expected.b << ")";
}

class RenderFixture : public ::testing::Test {
  protected:
    // 200 × 300 pixels, 10 world units tall: 30 pixels a unit, world origin at (100, 150).
    static constexpr int W = 200, H = 300;
    static constexpr engine::Color BACKGROUND = engine::Color::RGBA8(10, 20, 40);
    static constexpr Rgb BG{10, 20, 40};
    static constexpr Rgb RED{255, 0, 0};
    static constexpr Rgb BLUE{0, 0, 255};
    static constexpr Rgb GREEN{0, 255, 0};

    HeadlessEngine eng{engine::EngineConfig{.headless = true, .screenWidth = W, .screenHeight = H}};
    engine::OffscreenPresenter presenter;
    engine::Camera* camera = nullptr;

    void SetUp() override {
        auto* cam = eng.scene().CreateObject("Main Camera");
        camera = cam->AddComponent<engine::Camera>();
        camera->orthographicSize = 5;
        camera->background = BACKGROUND;
    }

    engine::SpriteRenderer* Sprite(engine::Vector3 at, engine::Vector2 size, engine::Color color,
                                   int order = 0, engine::Shape shape = engine::Shape::box) {
        auto* o = eng.scene().CreateObject("Sprite");
        o->transform.SetPosition(at);
        auto* s = o->AddComponent<engine::SpriteRenderer>();
        s->shape = shape;
        s->size = size;
        s->color = color;
        s->sortingOrder = order;
        return s;
    }

    // Draws the current scene and returns the pixel at a screen point.
    Rgb Draw(int x, int y) {
        EXPECT_TRUE(presenter.Render(eng.scene(), eng.engine.physicsAlpha()));
        return PixelAt(presenter.surface(), x, y);
    }
    Rgb At(int x, int y) { return PixelAt(presenter.surface(), x, y); }
};

} // namespace testing_support
