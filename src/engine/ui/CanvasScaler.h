#pragma once
// How many screen pixels one canvas unit covers on the current screen. Sits on a
// root canvas's object; a canvas without one uses 1.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace engine::ui {

class CanvasScaler : public ComponentT<CanvasScaler> {
  public:
    enum class ScaleMode { constantPixelSize, scaleWithScreenSize };
    // scaleWithScreenSize: follow width and height as matchWidthOrHeight says, or
    // expand: the canvas is never smaller than the reference resolution on either side
    // (the smaller of the two ratios), so a layout made for it is always whole.
    enum class ScreenMatchMode { matchWidthOrHeight, expand };

    ScaleMode uiScaleMode = ScaleMode::scaleWithScreenSize;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::matchWidthOrHeight;
    // scaleWithScreenSize: the layout's design resolution, and how far the scale
    // follows the width (0) or the height (1), blended logarithmically.
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    // constantPixelSize: pixels per canvas unit.
    float scaleFactor = 1;

    // Pixels per canvas unit on the current Screen.
    float CurrentScale() const;
    // 2^lerp(log2(screen.x / ref.x), log2(screen.y / ref.y), match); 1 for a degenerate
    // reference or screen.
    static float ScaleWithScreenSize(Vector2 screen, Vector2 reference, float match);
};

} // namespace engine::ui
