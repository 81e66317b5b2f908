/*
 * Builds a translucent dark strip as the banner's backdrop and shows or hides it with the banner.
 * OnStart launches a task that waits for an initialised manager and then builds the strip once;
 * until then OnFrame finds no panel and changes nothing on screen. Afterwards it follows screen
 * changes every frame but checks visibility only every CHECK_SECONDS.
 */
#include "ads/BannerOverlay.h"

#include "ads/AdNetworksManager.h"
#include "ads/BannerAdUnit.h"
#include "ads/IAdnetworksManager.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Ui.h"

float IAdnetworksManager::BannerHeight() {
    return BannerOverlay::BannerHeight();
}

float BannerOverlay::BannerHeight() {
    // dpi / DPI_DIVISOR, the dpi taken at most as high as a 360 dp wide screen allows.
    return engine::Screen::pixelsPerDp() * 160.0f / DPI_DIVISOR;
}

void BannerOverlay::SetManager(AdNetworksManager* manager) {
    _manager = engine::Ref<AdNetworksManager>(manager);
}

void BannerOverlay::OnStart() {
    StartTask(BuildWhenReady());
}

engine::Task BannerOverlay::BuildWhenReady() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    while (true) {
        // Fetched anew each frame, since the manager may be set late or go away during the wait.
        auto* m = _manager.Get();
        if (m && m->isInitialized()) break;
        co_await engine::NextFrame();
    }
    Build();
}

void BannerOverlay::Build() {
    auto* m = _manager.Get();
    auto* banner = m ? m->GetBanner("") : nullptr;
    // Without a manager or a banner unit the strip goes to the bottom.
    const bool top = banner && banner->adPosition == AdNetworks::BannerAdUnit::Position::Top;
    AdNetworksManager::Log("BannerOVerlay");
    gameObject()->SetName("[_] BannerOverlay");
    auto* canvas = engine::ui::UiFactory::CreateCanvas(
        *gameObject()->scene(), "BannerOverlayCanvas", SORT_ORDER, gameObject(),
        {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});
    auto* scaler = canvas->GetComponent<engine::ui::CanvasScaler>();
    // One canvas unit is one pixel this way, matching the pixels BannerHeight returns.
    scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::constantPixelSize;
    scaler->scaleFactor = 1;
    auto* rt =
        engine::ui::UiFactory::CreateRect(canvas->gameObject(), "ImageBannerOverlay", {0, BannerHeight()});
    // The x anchors span the whole width, so the zero width above adds nothing; both y anchors lie
    // on one edge, which leaves the height to the size alone. The pivot on that edge makes the
    // strip grow inwards.
    rt->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
    rt->pivot = {0.5f, top ? 1.0f : 0.0f};
    rt->anchoredPosition = {0, 0};
    _strip = rt;
    auto* image = rt->gameObject()->AddComponent<engine::ui::Image>();
    image->color = engine::Color(0, 0, 0, 0.7f);
    // The strip is only a backdrop: touches pass to the game.
    image->raycastTarget = false;
    _image = image;
    _panel = canvas->gameObject();
    _laidOut = {engine::Screen::width(), engine::Screen::height(), engine::Screen::dpi()};
}

// The strip keeps the banner's height when the screen changes (a resized window).
void BannerOverlay::FollowScreen() {
    const Layout now{engine::Screen::width(), engine::Screen::height(), engine::Screen::dpi()};
    if (now == _laidOut || !_strip) return;
    _laidOut = now;
    // Only the height needs setting, as the width follows the anchors.
    _strip->sizeDelta.y = BannerHeight();
    if (auto* scaler = _panel->GetComponent<engine::ui::CanvasScaler>())
        scaler->referenceResolution = {static_cast<float>(now.width), static_cast<float>(now.height)};
}

void BannerOverlay::OnFrame() {
    if (_panel) FollowScreen();
    timer += engine::Time::deltaTime();
    if (timer < CHECK_SECONDS) return;
    timer = 0;
    auto* m = _manager.Get();
    if (!_panel || !m) return;
    const bool visible = m->IsShowBannerOverlayAlways() ? true : m->IsBannerShowing();
    // Compared first, so SetActive runs only on a real change.
    if (_panel->activeSelf() != visible) _panel->SetActive(visible);
}
