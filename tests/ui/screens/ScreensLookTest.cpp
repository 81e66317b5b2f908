// Every screen at the screen shapes the game must fit, from 3:4 to 9:21, and after live
// resizes between them: the buttons a screen offers lie inside the safe area and do not
// overlap, every label fits its box at a readable size, and the whole playfield is on
// the screen below the in-game bar. With ZENTRIX_SCREENSHOT_DIR set, each case is also
// written as PNG.
#include "ui/screens/ScreensFixture.h"

#include "ShellFakes.h"
#include "engine/Screen.h"
#include "engine/sdl/OffscreenPresenter.h"
#include "engine/ui/CanvasWalk.h"
#include "prompts/QvFacebookLoginButton.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace screens_test {
namespace {

struct ScreenShape {
    const char* name;
    int width, height;
    engine::Rect safeArea;
};

const ScreenShape SHAPES[] = {
    {"1080x1920", 1080, 1920, {}}, {"1080x2340-notch", 1080, 2340, {0, 48, 1080, 2340 - 48 - 110}},
    {"450x800", 450, 800, {}},     {"1200x1600", 1200, 1600, {}},
    {"600x800", 600, 800, {}},     {"1440x3200", 1440, 3200, {}},
    {"450x1000", 450, 1000, {}},   {"1080x2520-notch", 1080, 2520, {0, 40, 1080, 2520 - 40 - 120}},
};

bool OnScreens(const engine::SceneObject& o) {
    static const Names SCREENS = {"InGameGUI",   "MainMenuGUI", "PauseGUI",
                                  "TutorialGUI", "GameOverGUI", "OneMoreChancePanel"};
    auto* canvas = engine::ui::RootCanvasOf(o);
    return canvas && std::find(SCREENS.begin(), SCREENS.end(), canvas->gameObject()->name()) != SCREENS.end();
}

// The offered buttons of the screens lie inside the safe area and none overlaps
// another; the labels drawn fit their boxes without shrinking below their minimum.
void CheckLayout(const std::string& screen) {
    SCOPED_TRACE(screen);
    const engine::Rect safe = engine::Screen::safeArea();
    // Screen rectangles are top-left based; the safe area is bottom-left based.
    const float top = static_cast<float>(engine::Screen::height()) - (safe.y + safe.height);
    std::vector<std::pair<std::string, engine::Rect>> buttons;
    for (const std::string& name : engine::ui::EventSystem::VisibleButtonNames()) {
        auto* b = engine::ui::EventSystem::FindActiveButton(name);
        ASSERT_NE(b, nullptr);
        if (!OnScreens(*b->gameObject())) continue;
        engine::Rect r = b->GetComponent<engine::ui::RectTransform>()->screenRect();
        EXPECT_GE(r.x, safe.x - 0.5f) << name;
        EXPECT_LE(r.x + r.width, safe.x + safe.width + 0.5f) << name;
        EXPECT_GE(r.y, top - 0.5f) << name;
        EXPECT_LE(r.y + r.height, top + safe.height + 0.5f) << name;
        for (auto& [other, o] : buttons) {
            const bool apart = r.x >= o.x + o.width || o.x >= r.x + r.width || r.y >= o.y + o.height ||
                               o.y >= r.y + r.height;
            EXPECT_TRUE(apart) << name << " overlaps " << other;
        }
        buttons.emplace_back(name, r);
    }
    for (const engine::ui::CanvasNode& n : engine::ui::WalkCanvases()) {
        auto* t = n.object->GetComponent<engine::ui::Text>();
        if (t && OnScreens(*n.object) && !t->text.empty() && n.group.alpha > 0) {
            EXPECT_GT(t->FittedFontSize(), t->minFontSize) << n.object->name() << " \"" << t->text << "\"";
        }
    }
}

// The walls' inner faces in screen pixels (top-left based), and how much of the side
// walls' thickness shows.
struct Playfield {
    engine::Rect inner;
    float wallShown = 0; // fraction of a side wall's thickness on the screen
};
Playfield PlayfieldOnScreen() {
    auto* bounds = GameBounds::instance;
    auto* camera = engine::Camera::main();
    if (!bounds || !camera) return {};
    auto edge = [&](const engine::Ref<engine::SceneObject>& wall, engine::Vector2 corner) {
        auto* sprite = wall->GetComponent<engine::SpriteRenderer>();
        engine::Vector3 p = wall->transform.position();
        return camera->WorldToScreenPoint(
            {p.x + corner.x * sprite->size.x * 0.5f, p.y + corner.y * sprite->size.y * 0.5f, 0});
    };
    engine::Vector2 topLeft = edge(bounds->leftBound, {1, 1});
    topLeft.y = edge(bounds->uppderBound, {0, -1}).y;
    engine::Vector2 bottomRight = edge(bounds->rightBound, {-1, -1});
    bottomRight.y = edge(bounds->bottomBound, {0, 1}).y;
    const float outerLeft = edge(bounds->leftBound, {-1, 0}).x;
    Playfield p;
    p.inner = {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    p.wallShown = std::min(1.0f, topLeft.x / (topLeft.x - outerLeft));
    return p;
}

// During play: the whole playfield is on the screen with its walls showing, and the
// in-game bar (score, best, coins, pause) lies inside the safe area above the field.
void CheckPlayfield(engine::Scene& scene, const std::string& screen) {
    SCOPED_TRACE(screen);
    const Playfield p = PlayfieldOnScreen();
    const engine::Rect field = p.inner;
    EXPECT_GE(p.wallShown, 0.5f) << "the side walls show";
    EXPECT_GE(field.x, -0.5f);
    EXPECT_GE(field.y, -0.5f);
    EXPECT_LE(field.x + field.width, static_cast<float>(engine::Screen::width()) + 0.5f);
    EXPECT_LE(field.y + field.height, static_cast<float>(engine::Screen::height()) + 0.5f);
    auto* bar = scene.FindAny("TopBar");
    ASSERT_NE(bar, nullptr);
    const engine::Rect b = bar->GetComponent<engine::ui::RectTransform>()->screenRect();
    const engine::Rect safe = engine::Screen::safeArea();
    EXPECT_GE(b.y, static_cast<float>(engine::Screen::height()) - (safe.y + safe.height) - 0.5f);
    EXPECT_LE(b.y + b.height, field.y + 0.5f) << "the bar covers the playfield";
}

class ScreensLookTest : public ScreensFixture, public ::testing::WithParamInterface<ScreenShape> {
  protected:
    engine::OffscreenPresenter presenter;
    // The social login button shows on the main menu.
    testing_support::FakeRemoteValues remote;

    void SetUp() override {
        ScreensFixture::SetUp();
        remote.values[QvFacebookLoginButton::KEY_REMOTE_STATE] = "true";
    }

    void Shot(const std::string& screen) {
        const char* dir = std::getenv("ZENTRIX_SCREENSHOT_DIR");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(presenter.Render(h->scene(), h->engine.physicsAlpha()));
        ASSERT_TRUE(presenter.SavePng(
            (std::filesystem::path(dir) / (screen + "-" + GetParam().name + ".png")).string()));
    }

    void Look(const std::string& screen) {
        CheckLayout(screen);
        Shot(screen);
    }
};

TEST_P(ScreensLookTest, EveryScreenFitsAndIsTidy) {
    const ScreenShape& shape = GetParam();
    engine::EngineConfig cfg;
    cfg.screenWidth = shape.width;
    cfg.screenHeight = shape.height;
    cfg.safeArea = shape.safeArea;
    ads.rewardedLoaded = true;
    LaunchScreens(cfg);
    Pass(3.2); // the safe area is fitted again after 1 s and 3 s
    ASSERT_TRUE(Offered("FacebookLoginButton"));
    Look("mainMenu");

    ASSERT_TRUE(Click("PlayButton"));
    Pass(1);
    Look("tutorial");
    ASSERT_TRUE(Click("TutorialCloseButton"));
    Pass(1);
    ScoreHandler::instance->SetSpecialPoints(12345);
    Look("inGame");
    CheckPlayfield(h->scene(), "inGame");

    ASSERT_TRUE(Click("PauseButton"));
    Pass(1);
    Look("pause");
    ASSERT_TRUE(Click("PauseCloseButton"));
    Pass(1);

    gm().GameOver();
    Pass(1);
    Look("oneMoreChance");
    ASSERT_TRUE(Click("GameOverButton"));
    Pass(1);
    Look("gameOver");
}

// A window resized while a game runs: every screen follows every change of size and
// safe area, in both directions, also while the pause panel is open.
TEST_F(ScreensFixture, EveryLayoutFollowsALiveResize) {
    TutorialSeen();
    LaunchScreens();
    ASSERT_TRUE(Click("PlayButton"));
    Pass(1);
    Volley();
    for (const ScreenShape& shape : SHAPES) {
        SCOPED_TRACE(shape.name);
        h->engine.Resize(shape.width, shape.height, shape.safeArea);
        h->Frames(2);
        ASSERT_EQ(engine::Screen::width(), shape.width);
        CheckLayout("inGame");
        CheckPlayfield(h->scene(), "inGame");
        ASSERT_TRUE(Click("PauseButton"));
        Pass(0.5);
        CheckLayout("pause");
        ASSERT_TRUE(Click("PauseCloseButton"));
        Pass(0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreensLookTest, ::testing::ValuesIn(SHAPES), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
});

} // namespace
} // namespace screens_test
