#pragma once
// The dark strip drawn over the game where the banner sits (bottom or top of the
// screen, the default banner unit's position), BannerHeight() high. Created by the
// ads manager under its own object; it builds itself once the manager is initialised
// and then, every 0.25 s of game time, shows while a banner shows (or always, when
// the manager keeps the overlay on). It follows screen changes. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class AdNetworksManager;

namespace engine::ui {
class Image;
class RectTransform;
} // namespace engine::ui

class BannerOverlay : public engine::ComponentT<BannerOverlay> {
  public:
    // BannerHeight() = dots per inch / DPI_DIVISOR (50 dp), with the dots per inch of
    // Screen::pixelsPerDp() on screens narrower than 360 dp.
    static constexpr float DPI_DIVISOR = 3.2026143f;
    static constexpr int SORT_ORDER = 125;
    static constexpr float CHECK_SECONDS = 0.25f;

    // The banner's height in screen pixels on the current screen.
    static float BannerHeight();

    engine::Ref<engine::SceneObject> _panel;
    float timer = 0;

    bool isBuilt() const { return static_cast<bool>(_panel); }
    // The manager whose banner the strip covers (the one that creates the overlay).
    void SetManager(AdNetworksManager* manager);

    void OnStart() override;
    void OnFrame() override;

  private:
    struct Layout {
        int width = -1, height = -1;
        float dpi = -1;
        bool operator==(const Layout&) const = default;
    };
    engine::Task BuildWhenReady();
    void Build();
    void FollowScreen();
    engine::Ref<engine::ui::Image> _image;
    engine::Ref<engine::ui::RectTransform> _strip;
    Layout _laidOut;
    engine::Ref<AdNetworksManager> _manager;
};
