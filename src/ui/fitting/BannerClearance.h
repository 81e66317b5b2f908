#pragma once
// Keeps what a screen shows clear of the banner advertisement at the bottom of the
// screen (IAdnetworksManager::BannerHeight() pixels high), `margin` canvas units above
// its top, in one of two ways:
// - raiseBottom: a rectangle stretched across its parent (anchors 0..1) gets its bottom
//   edge raised above the banner (a shop whose footer and grid fill the space to the
//   bottom); where the parent already ends higher it fills the parent;
// - lift: a rectangle stretched across its parent whose elements sit around its centre
//   moves up just as far as its lowest button or label (`lowest` canvas units from its
//   centre, measured once with Lowest() when the screen is built) needs; it stays put
//   where everything already clears the banner;
// - above: a rectangle is trimmed at both ends alike (its centre, and what is centred in
//   it, stays) until its bottom edge is `margin` above the top of `below` (a grid above
//   a footer that moved up); untrimmed while it clears.
// Re-fitted every late frame (the parent may be moved by a SafeZoneMover, the screen
// may change). Backdrops and pictures may lie under the banner; buttons and labels never.
// Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class RectTransform;
}

namespace Zentrix::Scripts {

class BannerClearance : public engine::ComponentT<BannerClearance> {
  public:
    enum class Mode { raiseBottom, lift, above };
    Mode mode = Mode::raiseBottom;
    // Canvas units left between the banner's top and what is kept above it.
    float margin = 16;
    // lift: the lowest bottom edge of a button or label, canvas units from the
    // rectangle's centre (negative below it).
    float lowest = 0;
    // above: the rectangle to stay above. Its own size is what the builder gave it.
    engine::Ref<engine::ui::RectTransform> below;

    // How far (canvas units) an edge `edge` canvas units above the screen's bottom must
    // go up to clear a banner `bannerHeight` canvas units high by `margin`; 0 when it clears.
    static float Inset(float edge, float bannerHeight, float margin);
    // The lowest bottom edge of the buttons and labels under `root` (shown or not), in
    // canvas units from the centre of `root`'s rectangle when it is `size` large; laid
    // out from the anchors and positions alone (no scale or rotation). 0 without any.
    static float Lowest(const engine::SceneObject& root, engine::Vector2 size);

    // Fits the rectangle now.
    void Fit();

    void OnCreate() override;
    void OnStart() override { Fit(); }
    void OnLateFrame() override { Fit(); }
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Ref<engine::ui::RectTransform> _rect;
    engine::Vector2 _builtSize; // above: sizeDelta as built
    bool _measured = false;
};

} // namespace Zentrix::Scripts
