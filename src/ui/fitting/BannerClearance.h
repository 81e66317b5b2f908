#pragma once
// Keeps a stretched rectangle clear of the banner advertisement at the bottom of the
// screen: its bottom edge sits at least `margin` canvas units above the banner's top
// (IAdnetworksManager::BannerHeight() pixels up from the screen's bottom), and where
// its parent already ends higher it simply fills the parent. The rectangle is expected
// to stretch across its parent (anchors 0..1); what is laid out inside it is then
// never under the banner. Re-fitted every late frame (the parent may be moved by a
// SafeZoneMover, the screen may change). Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine::ui {
class RectTransform;
}

namespace Zentrix::Scripts {

class BannerClearance : public engine::ComponentT<BannerClearance> {
  public:
    // Canvas units left between the banner's top and the rectangle's bottom edge.
    float margin = 16;

    // How far (canvas units) a rectangle whose parent's bottom edge is
    // `parentBottom` canvas units above the screen's bottom must raise its bottom edge
    // to clear a banner `bannerHeight` canvas units high by `margin`; 0 when it clears.
    static float Inset(float parentBottom, float bannerHeight, float margin);

    // Fits the rectangle now.
    void Fit();

    void OnCreate() override;
    void OnStart() override { Fit(); }
    void OnLateFrame() override { Fit(); }
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Ref<engine::ui::RectTransform> _rect;
};

} // namespace Zentrix::Scripts
