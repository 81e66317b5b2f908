/*
 * Draws the emblem from fixed design coordinates, mapped through one uniform scale and a centred
 * origin. Two local helpers do the mapping: one emits shapes, the other text. Items are added in
 * order: bricks, ball, aim dots, then the labels.
 */
#include "ui/splash/SplashLogo.h"

#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Zentrix::Scripts::SplashScreen {

namespace {

engine::Color Multiply(engine::Color a, engine::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace

void SplashLogo::Emit(const engine::ui::GraphicDrawContext& ctx, engine::DrawList& out) const {
    const engine::Rect& r = ctx.space.rect;
    // The tighter axis decides: a 1800 × 720 rectangle gives min(2, 1) = 1, leaving 450 units free
    // on each side.
    const float u = std::min(r.width / DESIGN_WIDTH, r.height / DESIGN_HEIGHT);
    // Written as a negated test so that a NaN scale is rejected along with zero and negative ones.
    if (!(u > 0)) return;
    // Design coordinates: x from the left, y down from the top of the centred design box.
    const float left = r.x + (r.width - DESIGN_WIDTH * u) * 0.5f;
    const float top = r.y + r.height - (r.height - DESIGN_HEIGHT * u) * 0.5f;
    // Converts canvas lengths to pixels for the corner radius, using the smaller axis scale when
    // the two differ.
    const float pixelUnit =
        std::min(ctx.space.toCanvas.scaleX(), ctx.space.toCanvas.scaleY()) * ctx.space.scale;

    auto part = [&](engine::Shape shape, float cx, float cy, float w, float h,
                    engine::Color c) -> engine::DrawItem* {
        // Design y runs down while the rectangle's y runs up from its lower edge, so half the
        // height is added to cy before subtracting from the top.
        engine::Rect local{left + (cx - w * 0.5f) * u, top - (cy + h * 0.5f) * u, w * u, h * u};
        engine::DrawItem item = MakeItem(ctx, local);
        item.color = Multiply(c, item.color);
        if (item.color.a <= 0 || item.size.x <= 0 || item.size.y <= 0) return nullptr;
        item.shape = shape;
        out.Add(item);
        // Points into the list's own storage, so use it before another item is added.
        return &out.items.back();
    };

    // Bricks across the top.
    const float brickW = 190, brickH = 120, gap = 24;
    const size_t n = brickColors.size();
    // Four bricks span 4 * 190 + 3 * 24 = 832, which puts the first centre at 34 + 95 = 129. The
    // check on n keeps the unsigned n - 1 from wrapping when there are no colours.
    const float rowW = n * brickW + (n > 0 ? (n - 1) * gap : 0);
    for (size_t i = 0; i < n; ++i) {
        float cx = (DESIGN_WIDTH - rowW) * 0.5f + brickW * 0.5f + i * (brickW + gap);
        if (auto* b = part(engine::Shape::roundedBox, cx, 70, brickW, brickH, brickColors[i]))
            b->cornerRadius = 22 * u * pixelUnit;
    }

    // The ball and its aim dots towards the third brick.
    const engine::Vector2 ball{370, 390};
    const engine::Vector2 aim{560, 150};
    part(engine::Shape::circle, ball.x, ball.y, 64, 64, ballColor);
    const int dots = 5;
    for (int i = 1; i <= dots; ++i) {
        // Dividing by dots + 1 keeps the dots strictly between ball and aim point. The first has f
        // = 1/6, size 24 and 0.9 of the ball's alpha; the last has f = 5/6, size 16 and 0.5.
        float f = static_cast<float>(i) / (dots + 1);
        float size = 26 - 12 * f;
        engine::Color c = ballColor;
        c.a *= 1 - 0.6f * f;
        part(engine::Shape::circle, ball.x + (aim.x - ball.x) * f, ball.y + (aim.y - ball.y) * f, size, size,
             c);
    }

    // Title and subtitle, shrunk to their boxes.
    auto label = [&](const std::string& text, float cy, float w, float h, float fontSize, engine::Color c) {
        if (text.empty()) return;
        engine::Rect local{left + (DESIGN_WIDTH - w) * 0.5f * u, top - (cy + h * 0.5f) * u, w * u, h * u};
        engine::DrawItem item = MakeItem(ctx, local);
        item.color = Multiply(c, item.color);
        if (item.color.a <= 0) return;
        // The font limits and the box are scaled by u like the shapes, so the text keeps its
        // proportion to the emblem.
        float size = engine::ui::Text::FitFontSize(text, true, false, fontSize * u, 8 * u, {w * u, h * u},
                                                   ctx.space.scale);
        item.text = text;
        item.bold = true;
        item.fontPx = size * ctx.space.toCanvas.scaleY() * ctx.space.scale;
        if (item.fontPx <= 0) return;
        out.Add(item);
    };
    label(title, 545, 900, 190, 176, titleColor);
    label(subtitle, 672, 700, 70, 54, subtitleColor);
}

} // namespace Zentrix::Scripts::SplashScreen
