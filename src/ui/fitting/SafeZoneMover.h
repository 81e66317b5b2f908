#pragma once
// Fits its own rectangle to the device's safe area (notches, rounded corners), in the
// units of the nearest canvas scaler above it. Where the device reports no inset on
// the side a notch would be, a tall screen (at least twice as long as wide) is given
// an estimated one. Aligns before its first frame and again 1 s and 3 s later (game
// time), and whenever the screen's size or safe area changes. Main thread only.
#include "engine/Math.h"
#include "engine/Screen.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine::ui {
class RectTransform;
}

namespace Zentrix::Scripts {

class SafeZoneMover : public engine::ComponentT<SafeZoneMover> {
  public:
    // Share of the longer screen side taken as the estimated notch inset.
    static constexpr float ESTIMATED_INSET_SHARE = 0.0352f;

    engine::Ref<engine::ui::RectTransform> r;    // its own rectangle
    engine::Ref<engine::ui::RectTransform> canv; // the nearest canvas scaler's rectangle
    float timer = 0;
    float currOffset = 0;

  private:
    unsigned long long _screenVersion = 0; // Screen::version() last aligned to

  public:
    // Estimated inset in pixels: 0 unless the longer side is at least twice the shorter.
    static float GetOffsetEstimated();
    // `offset` when it is not (nearly) zero; else the estimated inset in pixels when the
    // screen is held in `orientation`, else 0.
    static float CheckOffset(float offset, engine::ScreenOrientation orientation);

    // Where Align puts the rectangle (anchored at its bottom left), for a canvas
    // `canvasHeight` units tall on the current screen.
    struct Placement {
        engine::Vector2 position;
        engine::Vector2 size;
    };
    static Placement Compute(float canvasHeight);

    // Places `r` on the safe area; nothing without `r`.
    void Align();

    void OnCreate() override;
    void OnStart() override;
    // Re-aligns at the first frame after the screen changed.
    void OnFrame() override;
    void OnCloned(const engine::CloneMap& map) override;
};

} // namespace Zentrix::Scripts
