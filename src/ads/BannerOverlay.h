#pragma once
// The dark strip drawn over the game where the banner advertisement sits. For now
// only its height is built (the screen fitting needs it); the strip itself comes
// with the ad overlays. Main thread only.
#include "engine/scene/Component.h"

class BannerOverlay : public engine::ComponentT<BannerOverlay> {
  public:
    // BannerHeight() = dots per inch / DPI_DIVISOR.
    static constexpr float DPI_DIVISOR = 3.2026143f;

    // The banner's height in screen pixels on the current screen.
    static float BannerHeight();
};
