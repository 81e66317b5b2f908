// Every screen at the three screen shapes the game must fit: the buttons a screen
// offers lie inside the safe area and do not overlap, and every label fits its box at
// a readable size. With ZENTRIX_SCREENSHOT_DIR set, each case is also written as PNG.
#include "ui/screens/ScreensFixture.h"

#include "engine/Screen.h"
#include "engine/sdl/OffscreenPresenter.h"
#include "engine/ui/CanvasWalk.h"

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
    {"1080x1920", 1080, 1920, {}},
    {"1080x2340-notch", 1080, 2340, {0, 48, 1080, 2340 - 48 - 110}},
    {"450x800", 450, 800, {}},
};

class ScreensLookTest : public ScreensFixture, public ::testing::WithParamInterface<ScreenShape> {
  protected:
    engine::OffscreenPresenter presenter;

    void Shot(const std::string& screen) {
        const char* dir = std::getenv("ZENTRIX_SCREENSHOT_DIR");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(presenter.Render(h->scene()));
        ASSERT_TRUE(presenter.SavePng(
            (std::filesystem::path(dir) / (screen + "-" + GetParam().name + ".png")).string()));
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
                EXPECT_GT(t->FittedFontSize(), t->minFontSize)
                    << n.object->name() << " \"" << t->text << "\"";
            }
        }
    }

    static bool OnScreens(const engine::SceneObject& o) {
        static const Names SCREENS = {"InGameGUI",   "MainMenuGUI", "PauseGUI",
                                      "TutorialGUI", "GameOverGUI", "OneMoreChancePanel"};
        auto* canvas = engine::ui::RootCanvasOf(o);
        return canvas &&
               std::find(SCREENS.begin(), SCREENS.end(), canvas->gameObject()->name()) != SCREENS.end();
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
    Look("mainMenu");

    ASSERT_TRUE(Click("PlayButton"));
    Pass(1);
    Look("tutorial");
    ASSERT_TRUE(Click("TutorialCloseButton"));
    Pass(1);
    ScoreHandler::instance->SetSpecialPoints(12345);
    Look("inGame");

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

INSTANTIATE_TEST_SUITE_P(Shapes, ScreensLookTest, ::testing::ValuesIn(SHAPES), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
});

} // namespace
} // namespace screens_test
