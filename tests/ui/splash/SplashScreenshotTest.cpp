#include "TempDir.h"
#include "TestEngine.h"

#include "app/SplashScene.h"
#include "engine/sdl/OffscreenPresenter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 p = 0;
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    std::memcpy(&p, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return {r, g, b};
}

Rgb ToRgb(Color c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

bool Near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// On the line from `a` to `b` (a blend of the two, as at the disc's smoothed edge).
bool IsBlend(Rgb p, Rgb a, Rgb b, int tolerance) {
    const float dr = b.r - a.r, dg = b.g - a.g, db = b.b - a.b;
    const float len2 = dr * dr + dg * dg + db * db;
    float s = len2 > 0 ? ((p.r - a.r) * dr + (p.g - a.g) * dg + (p.b - a.b) * db) / len2 : 0;
    s = std::clamp(s, 0.0f, 1.0f);
    Rgb q{static_cast<int>(a.r + dr * s + 0.5f), static_cast<int>(a.g + dg * s + 0.5f),
          static_cast<int>(a.b + db * s + 0.5f)};
    return Near(p, q, tolerance);
}

// Screenshots go to $ZENTRIX_SHOT_DIR when set (to look at them), else to a temp folder.
std::filesystem::path ShotPath(const testing_support::TempDir& tmp, const std::string& name) {
    if (const char* d = std::getenv("ZENTRIX_SHOT_DIR"); d && *d) {
        std::filesystem::create_directories(d);
        return std::filesystem::path(d) / name;
    }
    return tmp / name;
}

} // namespace

// The finished splash on a phone, a tall phone with a notch and the desktop window:
// the emblem is whole, inside the safe area with room on every side, over the
// backgrounds in their final colours; the notch band shows only the background.
TEST(SplashScreenshot, FinishedSplashFitsEveryScreen) {
    struct Case {
        const char* file;
        int w, h;
        Rect safe; // pixels, origin bottom left; zero: the whole screen
    } cases[] = {
        {"splash-1080x1920.png", 1080, 1920, {}},
        {"splash-1080x2340-notch.png", 1080, 2340, {0, 0, 1080, 2230}},
        {"splash-450x800.png", 450, 800, {}},
    };
    testing_support::TempDir tmp;
    const Zentrix::Scripts::SplashSceneConfig config;
    const Rgb bg = ToRgb(config.color1), disc = ToRgb(config.color2);
    Scene::RegisterScene("SplashShotTarget", [](Scene&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EngineConfig ec;
        ec.screenWidth = c.w;
        ec.screenHeight = c.h;
        ec.safeArea = c.safe;
        HeadlessEngine h(ec);
        auto cfg = config;
        cfg.gameSceneName = "SplashShotTarget";
        Zentrix::Scripts::RegisterSplashScene(cfg);
        ASSERT_TRUE(h.scene().LoadSceneNow("Splash"));
        h.engine.SetPresenter(CreateOffscreenPresenter());
        h.Seconds(2.5);
        const std::string path = ShotPath(tmp, c.file).string();
        h.engine.RequestScreenshot(path);
        h.Frames(1);
        ASSERT_TRUE(h.engine.lastScreenshotOk());

        SDL_Surface* png = IMG_Load(path.c_str());
        ASSERT_NE(png, nullptr) << IMG_GetError();
        ASSERT_EQ(png->w, c.w);
        ASSERT_EQ(png->h, c.h);
        EXPECT_TRUE(Near(PixelAt(png, 2, 2), bg));
        EXPECT_TRUE(Near(PixelAt(png, c.w - 3, c.h - 3), bg));

        // Everything that is not background (nor the disc, nor a blend of the two) is the
        // emblem: find its bounds.
        int minX = c.w, minY = c.h, maxX = -1, maxY = -1, bright = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                Rgb p = PixelAt(png, x, y);
                if (IsBlend(p, bg, disc, 6)) continue;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                if (p.r > 200 && p.g > 200 && p.b > 200) ++bright;
            }
        SDL_FreeSurface(png);
        ASSERT_GE(maxX, 0) << "the emblem is drawn";
        EXPECT_GT(bright, c.w * c.h / 400) << "the title and ball are drawn at full strength";
        const float safeTop = c.safe.height > 0 ? c.h - (c.safe.y + c.safe.height) : 0;
        const float margin = 0.05f * c.w;
        EXPECT_GE(minX, margin);
        EXPECT_LE(maxX, c.w - margin);
        EXPECT_GE(minY, safeTop + margin) << "below the notch";
        EXPECT_LE(maxY, c.h - margin);
        EXPECT_GT(maxX - minX, c.w / 2) << "the emblem fills the width comfortably";
    }
    Zentrix::Scripts::RegisterSplashScene();
}
