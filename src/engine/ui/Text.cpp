/*
 * Shrinks a label's font until the measured text fits its rectangle, then puts the result into a
 * draw item. Emit and FittedFontSize both go through Fit, which returns fontSize untouched without
 * bestFit and otherwise reuses the mutable cache or runs FitFontSize. Boxes and font sizes are in
 * canvas units; they are multiplied by pixels per unit for measuring and the result is divided
 * back.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Canvas.h"

#include <algorithm>

namespace engine::ui {

float Text::FitFontSize(const std::string& text, bool bold, bool wrap, float size, float minSize, Vector2 box,
                        float pixelsPerUnit) {
    // Written as a negated test so that NaN is replaced too, not only zero and negatives.
    if (!(pixelsPerUnit > 0)) pixelsPerUnit = 1;
    minSize = std::min(minSize, size);
    if (text.empty()) return size;
    for (int i = 0; i < 24 && size > minSize; ++i) {
        Vector2 m =
            MeasureText(text, size * pixelsPerUnit, bold, wrap ? box.x * pixelsPerUnit : 0) / pixelsPerUnit;
        float ratio = 1;
        if (m.x > box.x) ratio = std::min(ratio, box.x / m.x);
        if (m.y > box.y) ratio = std::min(ratio, box.y / m.y);
        // With size 40, a text 200 wide in a box 100 wide gives ratio 0.5 and size 20; one 101
        // wide gives 0.99, which is capped at 0.97, so 38.8.
        if (ratio >= 1) break;
        // Widths snap to whole pixels and wrapped lines reflow: always shrink a little more.
        size = std::max(minSize, size * std::min(ratio, 0.97f));
    }
    return std::max(size, minSize);
}

float Text::Fit(Vector2 box, float pixelsPerUnit) const {
    if (!bestFit) return fontSize;
    FitCache& c = _fit;
    // Every input of FitFontSize has to be compared here; one left out would keep a stale size
    // after it changes.
    if (c.text != text || c.fontSize != fontSize || c.minFontSize != minFontSize ||
        c.pixelsPerUnit != pixelsPerUnit || !(c.box == box) || c.bold != bold || c.wrap != wrap) {
        c = {text, fontSize, minFontSize, pixelsPerUnit, 0, box, bold, wrap};
        c.result = FitFontSize(text, bold, wrap, fontSize, minFontSize, box, pixelsPerUnit);
    }
    return c.result;
}

float Text::FittedFontSize() const {
    if (!gameObject()) return fontSize;
    UiSpace s = SpaceOf(*gameObject());
    return Fit({s.rect.width, s.rect.height}, s.scale);
}

Vector2 Text::preferredSize() const {
    float scale = 1;
    Vector2 box{};
    if (gameObject()) {
        UiSpace s = SpaceOf(*gameObject());
        scale = s.scale;
        box = {s.rect.width, s.rect.height};
    }
    // Measures at the full fontSize, not the fitted one.
    return MeasureText(text, fontSize * scale, bold, wrap ? box.x * scale : 0) / scale;
}

void Text::Emit(const GraphicDrawContext& ctx, DrawList& out) const {
    if (text.empty()) return;
    const Rect& r = ctx.space.rect;
    float size = Fit({r.width, r.height}, ctx.space.scale);
    DrawItem item = MakeItem(ctx, r);
    if (item.color.a <= 0) return;
    item.fontPx = size * ctx.space.toCanvas.scaleY() * ctx.space.scale;
    if (item.fontPx <= 0) return;
    item.bold = bold;
    item.wrap = wrap;
    item.align = alignment == HorizontalAlign::left ? -1 : alignment == HorizontalAlign::right ? 1 : 0;
    item.verticalAlign = verticalAlignment == VerticalAlign::top      ? -1
                         : verticalAlignment == VerticalAlign::bottom ? 1
                                                                      : 0;
    out.Add(item);
    out.items.back().text = text; // into the slot's own storage: no allocation when it fits
}

} // namespace engine::ui
