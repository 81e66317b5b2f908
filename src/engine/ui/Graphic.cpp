/*
 * Gives graphics their shared parts: finding the canvas, combining alpha with the groups above,
 * and building a draw item placed in screen space.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>();
}

float Graphic::EffectiveAlpha() const {
    if (!gameObject()) return color.a;
    return color.a * CanvasGroup::StateOf(*gameObject()).alpha;
}

DrawItem Graphic::MakeItem(const GraphicDrawContext& ctx, Rect local) const {
    DrawItem item;
    ctx.space.ToScreen(local, item.center, item.size, item.rotation);
    // Group alpha scales only the opacity: 0.8 with tint alpha 0.5 and group alpha 0.5 gives 0.2.
    item.color = {color.r * ctx.tint.r, color.g * ctx.tint.g, color.b * ctx.tint.b,
                  color.a * ctx.tint.a * ctx.groupAlpha};
    item.layer = ctx.layer;
    return item;
}

} // namespace engine::ui
