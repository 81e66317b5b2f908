// The shipped program on a landscape full-HD screen: the game keeps its portrait column
// in the middle (the sides show the background), a script's pixels are the display's
// (a tap where the screenshot shows the Play button starts the game), and the banner
// sits under the playfield within the column.
#include "ProgramRun.h"
#include "TempDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Rgb {
    int r, g, b;
    bool Near(Rgb o, int tolerance = 4) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
};

Rgb PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 p = 0;
    std::memcpy(&p, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return {r, g, b};
}

TEST(PortraitColumnProgram, AFullHdScreenShowsTheGameInAPortraitColumnWithTheBannerUnderTheField) {
    testing_support::TempDir tmp;
    const std::string shot = (tmp.path() / "wide.png").string();
    // The column: 1080 × 9/16 = 607.5 → 608 pixels, from x 656. The Play button is 60
    // design units above the middle of a 1080 × 1920 design shown 0.5625 pixels a unit.
    const int playX = 1920 / 2, playY = static_cast<int>(1080 / 2 - 60 * 0.5625f);
    const std::string script = "seconds 9\n"
                               "state\n"
                               "tap " +
                               std::to_string(playX) + " " + std::to_string(playY) +
                               "\n"
                               "seconds 1\n"
                               "state\n"
                               "click TutorialCloseButton\n"
                               "seconds 2\n"
                               "screenshot " +
                               shot + "\n";
    auto r = testing_support::RunZentrix({"--headless", "--screen", "1920x1080", "--seed", "3", "--data-dir",
                                          (tmp.path() / "data").string(), "--script", "-"},
                                         script);
    ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    auto states = testing_support::StateLines(r.out);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["gameState"], "menu");
    EXPECT_EQ(states[0]["screen"], nlohmann::json::array({1920, 1080}));
    EXPECT_EQ(states[1]["gameState"], "game") << "the tap at the Play button's display pixels missed it";

    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    ASSERT_EQ(s->w, 1920);
    ASSERT_EQ(s->h, 1080);
    const Rgb background{0x12, 0x14, 0x22}, wall{0x2B, 0x2F, 0x4A};
    const int columnLeft = 656, columnRight = 656 + 608;
    for (int y : {0, 300, 700, 1079}) {
        EXPECT_TRUE(PixelAt(s, 5, y).Near(background)) << "left side, y " << y;
        EXPECT_TRUE(PixelAt(s, columnLeft - 2, y).Near(background)) << "just left of the column, y " << y;
        EXPECT_TRUE(PixelAt(s, columnRight + 1, y).Near(background)) << "just right of the column, y " << y;
        EXPECT_TRUE(PixelAt(s, 1914, y).Near(background)) << "right side, y " << y;
    }
    // Up the column's middle from the bottom: the stand-in banner's light strip, then
    // the bottom wall above it, never under it.
    const Rgb bannerGrey{237, 237, 237};
    int bannerTop = -1, wallBottom = -1;
    for (int y = 1079; y >= 0; --y) {
        const Rgb p = PixelAt(s, 960, y);
        if (p.Near(bannerGrey, 6)) bannerTop = y;
        if (wallBottom < 0 && p.Near(wall)) wallBottom = y;
    }
    ASSERT_GE(bannerTop, 0) << "no banner at the bottom of the column";
    ASSERT_GE(wallBottom, 0) << "no bottom wall in the column";
    EXPECT_LT(wallBottom, bannerTop) << "the banner covers the bottom wall";
    // The banner stays inside the column.
    EXPECT_FALSE(PixelAt(s, columnLeft - 2, 1075).Near(bannerGrey, 6));
    EXPECT_FALSE(PixelAt(s, columnRight + 1, 1075).Near(bannerGrey, 6));
    SDL_FreeSurface(s);
}

} // namespace
