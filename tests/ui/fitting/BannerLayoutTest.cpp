// The banner at the bottom of the screen never covers a button, a label or the
// playfield, on the screens of the program's own scene at the sizes players have
// (phones with and without insets, a small window, a landscape window, a full-HD
// desktop). On a display wider than 9:16 the game keeps a portrait column in the middle.
#include "ui/screens/ScreensFixture.h"

#include "ads/IAdnetworksManager.h"
#include "engine/Screen.h"
#include "engine/sdl/OffscreenPresenter.h"
#include "engine/ui/CanvasWalk.h"
#include "ui/fitting/BannerClearance.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace screens_test {
namespace {

struct Display {
    const char* name;
    int width, height;
    engine::Rect safeArea;
};

const Display DISPLAYS[] = {
    {"1080x1920", 1080, 1920, {}}, {"1080x2340_inset", 1080, 2340, {0, 60, 1080, 2340 - 60 - 110}},
    {"1440x3200", 1440, 3200, {}}, {"450x800", 450, 800, {}},
    {"900x600", 900, 600, {}},     {"1920x1080", 1920, 1080, {}},
};

// The banner's strip in screen pixels (top-left based): across the screen, 50 dp high.
engine::Rect BannerStrip() {
    const float h = 50 * engine::Screen::pixelsPerDp();
    EXPECT_NEAR(IAdnetworksManager::BannerHeight(), h, 0.5f);
    const float sh = static_cast<float>(engine::Screen::height());
    return {0, sh - h, static_cast<float>(engine::Screen::width()), h};
}

bool Overlap(engine::Rect a, engine::Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every button offered and every label drawn lies clear of the banner strip.
void CheckClearOfBanner(const std::string& screen) {
    SCOPED_TRACE(screen);
    const engine::Rect banner = BannerStrip();
    int checked = 0;
    for (const std::string& name : engine::ui::EventSystem::VisibleButtonNames()) {
        auto* b = engine::ui::EventSystem::FindActiveButton(name);
        ASSERT_NE(b, nullptr);
        const engine::Rect r = b->GetComponent<engine::ui::RectTransform>()->screenRect();
        EXPECT_FALSE(Overlap(r, banner))
            << "button " << name << " bottom " << r.y + r.height << " reaches the banner at " << banner.y;
        ++checked;
    }
    for (const engine::ui::CanvasNode& n : engine::ui::WalkCanvases()) {
        auto* t = n.object->GetComponent<engine::ui::Text>();
        if (!t || t->text.empty() || !(n.group.alpha > 0) || !(t->color.a > 0)) continue;
        const engine::Rect r = n.object->GetComponent<engine::ui::RectTransform>()->screenRect();
        EXPECT_FALSE(Overlap(r, banner)) << "label \"" << t->text << "\" bottom " << r.y + r.height
                                         << " reaches the banner at " << banner.y;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "nothing was on the screen";
}

// The playfield's lowest edge (the bottom wall's lower face) lies above the banner.
void CheckPlayfieldAboveBanner() {
    auto* bounds = GameBounds::instance;
    ASSERT_TRUE(bounds && bounds->bottomBound);
    auto* sprite = bounds->bottomBound->GetComponent<engine::SpriteRenderer>();
    const engine::Vector3 p = bounds->bottomBound->transform.position();
    const float lowest = engine::Camera::main()->WorldToScreenPoint({p.x, p.y - sprite->size.y * 0.5f, 0}).y;
    EXPECT_LE(lowest, BannerStrip().y + 0.5f) << "the banner covers the bottom wall";
}

class BannerLayoutTest : public ScreensFixture, public ::testing::WithParamInterface<Display> {
  protected:
    void Launch() {
        const Display& d = GetParam();
        engine::EngineConfig cfg;
        cfg.screenWidth = d.width;
        cfg.screenHeight = d.height;
        cfg.safeArea = d.safeArea;
        cfg.screenMaxAspect = engine::Screen::PORTRAIT_ASPECT; // as the program runs
        ads.rewardedLoaded = true;
        LaunchScreens(cfg);
        Pass(3.2); // the safe area is fitted again after 1 s and 3 s
    }
};

TEST_P(BannerLayoutTest, NoButtonLabelOrPlayfieldEdgeLiesUnderTheBanner) {
    Launch();
    CheckClearOfBanner("mainMenu");
    gui().ShowShopGUI();
    Pass(1);
    CheckClearOfBanner("shop");
    ASSERT_TRUE(Click("ShopBackButton"));
    Pass(1);
    ASSERT_TRUE(Click("PlayButton"));
    Pass(1);
    CheckClearOfBanner("tutorial");
    ASSERT_TRUE(Click("TutorialCloseButton"));
    Pass(1);
    CheckClearOfBanner("inGame");
    CheckPlayfieldAboveBanner();
    ASSERT_TRUE(Click("PauseButton"));
    Pass(1);
    CheckClearOfBanner("pause");
    ASSERT_TRUE(Click("PauseCloseButton"));
    Pass(1);
    gm().GameOver();
    Pass(1);
    CheckClearOfBanner("oneMoreChance");
    ASSERT_TRUE(Click("GameOverButton"));
    Pass(1);
    CheckClearOfBanner("gameOver");
}

TEST_P(BannerLayoutTest, AWideDisplayShowsThePortraitColumnInItsMiddle) {
    TutorialSeen();
    Launch();
    ASSERT_TRUE(Click("PlayButton")); // through the pointer: the column's input lines up
    Pass(1);
    ASSERT_EQ(gm().gameState, GameManager::GameState::game);
    const Display& d = GetParam();
    EXPECT_EQ(engine::Screen::displayWidth(), d.width);
    EXPECT_EQ(engine::Screen::displayHeight(), d.height);
    const engine::Rect column = engine::Screen::column();
    const bool wide = d.width * 16 > d.height * 9;
    const float expectedWidth = wide ? std::round(d.height * 9.0f / 16.0f) : static_cast<float>(d.width);
    EXPECT_EQ(column.width, expectedWidth);
    EXPECT_EQ(column.height, static_cast<float>(d.height));
    EXPECT_EQ(column.x, std::floor((static_cast<float>(d.width) - expectedWidth) / 2));
    EXPECT_EQ(engine::Screen::width(), static_cast<int>(expectedWidth));

    // Drawn: the sides show the game's background, the column the game (its walls).
    engine::OffscreenPresenter presenter;
    ASSERT_TRUE(presenter.Render(h->scene(), h->engine.physicsAlpha()));
    SDL_Surface* s = presenter.surface();
    ASSERT_EQ(s->w, d.width);
    ASSERT_EQ(s->h, d.height);
    auto pixel = [&](int x, int y) {
        Uint32 p = 0;
        std::memcpy(&p, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(p, s->format, &r, &g, &b);
        return engine::Color::RGBA8(r, g, b);
    };
    auto near = [](engine::Color a, engine::Color b) {
        return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
    };
    const engine::Color background = engine::Camera::main()->background;
    const engine::Color wall = GameSceneConfig{}.wallColor;
    // The left wall's middle, in display pixels.
    auto* left = GameBounds::instance->leftBound.Get();
    const engine::Vector2 wallAt = engine::Screen::ScreenToDisplay(
        engine::Camera::main()->WorldToScreenPoint(left->transform.position()));
    EXPECT_TRUE(near(pixel(static_cast<int>(wallAt.x), static_cast<int>(wallAt.y)), wall));
    if (wide) {
        for (int y : {0, d.height / 2, d.height - 1}) {
            EXPECT_TRUE(near(pixel(0, y), background)) << "left side, y " << y;
            EXPECT_TRUE(near(pixel(d.width - 1, y), background)) << "right side, y " << y;
            // Just outside the column: nothing of the game spills over.
            EXPECT_TRUE(near(pixel(static_cast<int>(column.x) - 1, y), background)) << "y " << y;
        }
    }
}

// The game-over screen comes in while an ad break freezes the game's time: until time
// runs again its title waits wholly off the screen (not over the in-game bar), wherever
// the safe area puts the screen's centre.
TEST_P(BannerLayoutTest, AFrozenGameOverTitleWaitsOffTheScreen) {
    Launch();
    ASSERT_TRUE(Click("PlayButton"));
    Pass(1);
    ASSERT_TRUE(Click("TutorialCloseButton"));
    Pass(1);
    gm().GameOver();
    Pass(1);
    ASSERT_TRUE(Click("GameOverButton"));
    engine::Time::SetTimeScale(0); // the ad break's countdown
    h->Frames(30);
    engine::SceneObject* title = gui()
                                     .gameOverGUI->gameObject()
                                     ->transform.Find("SafeArea")
                                     ->Find("Content")
                                     ->Find("Title")
                                     ->gameObject();
    const engine::Rect frozen = title->GetComponent<engine::ui::RectTransform>()->screenRect();
    EXPECT_LE(frozen.y + frozen.height, 0.5f) << "the title shows at the top during the break";
    engine::Time::SetTimeScale(1);
    Pass(1);
    const engine::Rect shown = title->GetComponent<engine::ui::RectTransform>()->screenRect();
    EXPECT_GE(shown.y, 0.0f) << "the title came in";
    EXPECT_LE(shown.y + shown.height, static_cast<float>(engine::Screen::height()));
}

INSTANTIATE_TEST_SUITE_P(Displays, BannerLayoutTest, ::testing::ValuesIn(DISPLAYS),
                         [](const auto& info) { return std::string(info.param.name); });

// The lift of a screen and the raise of a bottom edge: as far as the banner needs and
// no further.
TEST(BannerClearance, MovesOnlyAsFarAsTheBannerNeeds) {
    struct Case {
        const char* name;
        float edge, banner, margin, inset;
    };
    const Case cases[] = {
        {"clear by far", 400, 131, 16, 0},
        {"exactly clear", 147, 131, 16, 0},
        {"one unit short", 146, 131, 16, 1},
        {"on the screen's bottom", 0, 131, 16, 147},
        {"below the screen (an inset)", -60, 100, 10, 170},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BannerClearance::Inset(c.edge, c.banner, c.margin), c.inset) << c.name;
}

TEST(BannerClearance, LowestFindsTheLowestButtonOrLabelNotPictures) {
    testing_support::HeadlessEngine h;
    auto* canvas = engine::ui::UiFactory::CreateCanvas(h.scene(), "C", 0);
    engine::SceneObject* root =
        engine::ui::UiFactory::CreateStretched(canvas->gameObject(), "Root")->gameObject();
    // A picture far down (a backdrop may lie under the banner), a label in a nested
    // group, a button a little higher.
    engine::ui::UiFactory::CreateImage(root, "Backdrop", {100, 100}, engine::Color::White(),
                                       engine::Shape::box, {0, -900});
    auto* group = engine::ui::UiFactory::CreateRect(root, "Group", {400, 400}, {0, -300});
    engine::ui::UiFactory::CreateText(group->gameObject(), "Label", "x", 40, {200, 60},
                                      engine::Color::White(), {0, -150});
    engine::ui::UiFactory::CreateButton(root, "Button", {200, 100}, engine::Color::White(), "", 40,
                                        {0, -400});
    // The label's bottom: -300 - 150 - 30 = -480, below the button's -450.
    EXPECT_FLOAT_EQ(BannerClearance::Lowest(*root, {1080, 1920}), -480);
}

// A screen whose lowest button would reach the banner moves up until it clears it by
// the margin; one that clears it stays where it was built.
TEST(BannerClearance, LiftsAScreenJustClearOfTheBanner) {
    testing_support::HeadlessEngine h; // 1080 x 1920: the canvas is the screen
    auto* canvas = engine::ui::UiFactory::CreateCanvas(h.scene(), "C", 0);
    auto make = [&](const char* name, float buttonY) {
        auto* content = engine::ui::UiFactory::CreateStretched(canvas->gameObject(), name);
        auto* button = engine::ui::UiFactory::CreateButton(content->gameObject(), "Button", {200, 100},
                                                           engine::Color::White(), "", 40, {0, buttonY});
        auto* clearance = content->gameObject()->AddComponent<BannerClearance>();
        clearance->mode = BannerClearance::Mode::lift;
        clearance->lowest = BannerClearance::Lowest(*content->gameObject(), {1080, 1920});
        return std::pair{content, button->GetComponent<engine::ui::RectTransform>()};
    };
    auto [low, lowButton] = make("Low", -900);    // bottom edge 10 above the screen's bottom
    auto [high, highButton] = make("High", -300); // far above the banner
    h.Frames(2);
    const float bannerTop = static_cast<float>(engine::Screen::height()) - IAdnetworksManager::BannerHeight();
    const engine::Rect r = lowButton->screenRect();
    EXPECT_NEAR(r.y + r.height, bannerTop - 16, 0.01f) << "lifted to the margin above the banner";
    EXPECT_FLOAT_EQ(high->anchoredPosition.y, 0);
    EXPECT_FLOAT_EQ(highButton->screenRect().y + highButton->screenRect().height, 1920 - (960 - 300 - 50));
}

} // namespace
} // namespace screens_test
