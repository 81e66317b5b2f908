/*
 * Builds one draw item from the image's rectangle: squares it if asked, cuts it to the fill
 * amount, then adds shape, sizes and gradient.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace engine::ui {

void Image::Emit(const GraphicDrawContext& ctx, DrawList& out) const {
    Rect r = ctx.space.rect;
    if (preserveAspect) {
        float side = std::min(r.width, r.height);
        // A 200 by 100 rectangle becomes a 100 square moved 50 to the right.
        r = {r.x + (r.width - side) * 0.5f, r.y + (r.height - side) * 0.5f, side, side};
    }
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == FillMethod::horizontal) {
        // The shift needs the full width, so it precedes the shrink: width 100 at amount 0.25
        // moves by 75 and keeps 25.
        if (fillOrigin == 1) r.x += r.width * (1 - amount);
        r.width *= amount;
    } else if (fillMethod == FillMethod::vertical) {
        if (fillOrigin == 1) r.y += r.height * (1 - amount);
        r.height *= amount;
    }
    if (r.width <= 0 || r.height <= 0) return;
    // A radial fill leaves the rectangle whole, so the size test above cannot catch an empty one.
    if (fillMethod == FillMethod::radial && amount <= 0) return;

    DrawItem item = MakeItem(ctx, r);
    if (item.color.a <= 0 || item.size.x <= 0 || item.size.y <= 0) return;
    item.shape = shape;
    float unit = std::min(ctx.space.toCanvas.scaleX(), ctx.space.toCanvas.scaleY()) * ctx.space.scale;
    item.cornerRadius = cornerRadius * unit;
    item.thickness = thickness * unit;
    item.fill = fillMethod == FillMethod::radial ? amount : 1.0f;
    if (useGradient) {
        item.useGradient = true;
        item.color2 = {color2.r * ctx.tint.r, color2.g * ctx.tint.g, color2.b * ctx.tint.b,
                       color2.a * ctx.tint.a * ctx.groupAlpha};
    }
    out.Add(item);
}

} // namespace engine::ui
