/*
 * Lays out the default skin list at three portrait resolutions and checks the result as plain
 * rectangles and font sizes, not as pictures. Each size gets a wiped store and a new engine; then
 * the shop is opened and its visible buttons are collected by name. The comparisons are made in
 * screen pixels with y pointing down, so the safe area is converted to that first.
 */
#include "game/shop/ShopFixture.h"

#include "engine/Screen.h"
#include "engine/sdl/OffscreenPresenter.h"

#include <cstdlib>
#include <filesystem>

namespace shop_test {
namespace {

struct ScreenCase {
    int width, height;
    engine::Rect safeArea; // pixels, origin bottom left; zero size: the whole screen
};

// Screen rectangle (top left, y down) of the safe area.
engine::Rect SafeOnScreen() {
    // Flips y: with a height of 2340, a safe area at y 48 that is 2160 high starts 2340 - 48 -
    // 2160 = 132 pixels below the top.
    engine::Rect s = engine::Screen::safeArea();
    return {s.x, engine::Screen::height() - s.y - s.height, s.width, s.height};
}

bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    // Half a pixel of slack, so that rounding in the layout does not count as leaving the area.
    const float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e &&
           inner.x + inner.width <= outer.x + outer.width + e &&
           inner.y + inner.height <= outer.y + outer.height + e;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    // The comparisons are strict: two rectangles that only share an edge do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The shop at the phone and window sizes: every control sits in the safe area, no two
// controls overlap, and every label is drawn at a legible size. Set
// ZENTRIX_SCREENSHOT_DIR to keep a picture of each size.
TEST_F(ShopFixture, ScreenFitsEveryPortraitSize) {
    const ScreenCase cases[] = {
        {1080, 1920, {}},
        {1080, 2340, {0, 48, 1080, 2340 - 48 - 132}},
        {450, 800, {}},
    };
    const char* shotDir = std::getenv("ZENTRIX_SCREENSHOT_DIR");
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        // The store is wiped and filled before Launch because the shop reads the owned and
        // selected skins as it starts.
        store->DeleteAll();
        ::PlayerPrefsManager::SetString("BOUGHTITEMS", "ember,violet,");
        ::PlayerPrefsManager::SetString("SHOPITEMTOUSE", "violet");
        engine::EngineConfig cfg;
        cfg.screenWidth = c.width;
        cfg.screenHeight = c.height;
        cfg.safeArea = c.safeArea;
        Launch(ShopConfig::Load(ShopConfig::DefaultFile()), cfg);
        score().SetSpecialPoints(450);
        OpenShop();

        const engine::Rect safe = SafeOnScreen();
        std::vector<std::pair<std::string, engine::Rect>> controls;
        for (const std::string& name : engine::ui::EventSystem::VisibleButtonNames()) {
            auto* b = engine::ui::EventSystem::FindActiveButton(name);
            auto* rt = b->GetComponent<engine::ui::RectTransform>();
            controls.emplace_back(name, rt->screenRect());
        }
        // Without this count a missing button would go unnoticed, since the loops below check only
        // the buttons that were found.
        ASSERT_EQ(controls.size(), shop().skinCache().size() + 3);
        for (size_t i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(Inside(controls[i].second, safe)) << controls[i].first << " leaves the safe area";
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(Overlap(controls[i].second, controls[j].second))
                    << controls[i].first << " overlaps " << controls[j].first;
        }

        std::vector<engine::ui::Text*> labels;
        GUIScripts::ShopGUI::instance->gameObject()->GetComponentsInChildren(labels);
        ASSERT_FALSE(labels.empty());
        // Fitted sizes are in canvas units: at a scale of 0.5 a label needs a fitted size of 24 to
        // reach 12 pixels.
        const float pixelsPerUnit =
            GUIScripts::ShopGUI::instance->GetComponent<engine::ui::Canvas>()->scaleFactor();
        for (auto* label : labels) {
            if (!label->text.empty()) {
                EXPECT_GE(label->FittedFontSize() * pixelsPerUnit, 12.0f)
                    << '"' << label->text << "\" is too small";
            }
        }

        if (shotDir) {
            engine::OffscreenPresenter presenter;
            ASSERT_TRUE(presenter.Render(h->scene(), h->engine.physicsAlpha()));
            EXPECT_TRUE(
                presenter.SavePng((std::filesystem::path(shotDir) / ("shop_" + size + ".png")).string()));
            // Comes last because the click can change what the shop shows; the next size starts
            // afresh.
            Click("gold");
            ASSERT_TRUE(presenter.Render(h->scene(), h->engine.physicsAlpha()));
            EXPECT_TRUE(presenter.SavePng(
                (std::filesystem::path(shotDir) / ("shop_notenough_" + size + ".png")).string()));
        }
    }
}

} // namespace
} // namespace shop_test
