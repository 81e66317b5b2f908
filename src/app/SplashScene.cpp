/*
 * Assembles the splash from code and registers it as a loadable scene. The objects are made under
 * an activation hold, and the fading component gets its pictures, logo and timings last, once they
 * exist. The backdrop covers the whole canvas, while the disc and the logo hang from a rectangle
 * fitted to the safe area and share one offset, so they move together.
 */
#include "app/SplashScene.h"

#include "engine/Screen.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"
#include "ui/splash/FadingSplashScreen.h"
#include "ui/splash/SplashLogo.h"

namespace Zentrix::Scripts {

namespace {

constexpr float DISC_DIAMETER = 1500;
// The emblem sits a little above the middle of the safe area.
constexpr engine::Vector2 LOGO_OFFSET{0, 90};

// A rectangle covering the safe area, as anchors on the whole screen.
engine::ui::RectTransform* CreateSafeArea(engine::SceneObject* parent) {
    auto* rect = engine::ui::UiFactory::CreateStretched(parent, "SafeArea");
    const engine::Rect safe = engine::Screen::safeArea();
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // Anchors are fractions of the parent, so pixels are divided by the screen size: a safe area
    // from y 100 with height 1800 on a screen 2000 high gives 0.05 to 0.95.
    rect->SetAnchors({safe.x / w, safe.y / h}, {(safe.x + safe.width) / w, (safe.y + safe.height) / h});
    return rect;
}

} // namespace

void BuildSplashScene(engine::Scene& scene, const SplashSceneConfig& config) {
    // Held until the function returns, so FadingSplashScreen does not wake before its fields below
    // are filled.
    auto hold = scene.HoldActivation();
    auto* camera = scene.CreateObject("SplashCamera")->AddComponent<engine::Camera>();
    camera->background = config.color1;

    auto* canvas = engine::ui::UiFactory::CreateCanvas(scene, "SplashCanvas", 0);
    engine::SceneObject* root = canvas->gameObject();
    auto* screen1 = engine::ui::UiFactory::CreateStretched(root, "Screen1")
                        ->gameObject()
                        ->AddComponent<engine::ui::Image>();
    screen1->color = config.color1;
    screen1->raycastTarget = false;

    engine::SceneObject* safe = CreateSafeArea(root)->gameObject();
    auto* screen2 = engine::ui::UiFactory::CreateImage(safe, "Screen2", {DISC_DIAMETER, DISC_DIAMETER},
                                                       config.color2, engine::Shape::circle, LOGO_OFFSET);
    screen2->raycastTarget = false;
    auto* logoRect = engine::ui::UiFactory::CreateRect(
        safe, "Logo", {SplashScreen::SplashLogo::DESIGN_WIDTH, SplashScreen::SplashLogo::DESIGN_HEIGHT},
        LOGO_OFFSET);
    auto* logo = logoRect->gameObject()->AddComponent<SplashScreen::SplashLogo>();
    logo->color = config.logoColor;

    auto* splash = scene.CreateObject("FadingSplashScreen")->AddComponent<SplashScreen::FadingSplashScreen>();
    splash->screen1 = screen1;
    splash->screen2 = screen2;
    splash->logo = logo;
    splash->fadeTime = config.fadeTime;
    splash->minWaitTimeBeforeChangeScene = config.minWaitTimeBeforeChangeScene;
    splash->gameSceneName = config.gameSceneName;
}

void RegisterSplashScene() {
    RegisterSplashScene(SplashSceneConfig{});
}

void RegisterSplashScene(SplashSceneConfig config) {
    // The lambda keeps its own copy of the configuration, so later loads do not depend on the
    // caller's.
    engine::Scene::RegisterScene("Splash",
                                 [config](engine::Scene& scene) { BuildSplashScene(scene, config); });
}

} // namespace Zentrix::Scripts
