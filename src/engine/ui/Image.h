#pragma once
// A procedural picture filling its rectangle: a shape with a colour (or a vertical
// gradient), rounded corners and an optional partial fill.
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Image : public ComponentT<Image, Graphic> {
  public:
    enum class FillMethod { none, horizontal, vertical, radial };

    Shape shape = Shape::box;
    float cornerRadius = 0; // canvas units (roundedBox)
    float thickness = 0;    // canvas units (ring, beam)
    // Fill: horizontal grows from the left (fillOrigin 0) or the right (1); vertical
    // from the bottom (0) or the top (1); radial is handed to the renderer's circle fill.
    FillMethod fillMethod = FillMethod::none;
    int fillOrigin = 0;
    float fillAmount = 1;
    // Vertical gradient from `color` at the top to `color2` at the bottom.
    bool useGradient = false;
    Color color2 = Color::White();
    // Draw the shape in the largest centred square of the rectangle.
    bool preserveAspect = false;

    void Emit(const GraphicDrawContext& ctx, DrawList& out) const override;
};

} // namespace engine::ui
