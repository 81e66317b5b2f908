/*
 * Converts the page's measurements to device pixels. Compute first turns unusable numbers (NaN,
 * infinite, negative) into 0, then clamps the insets in CSS pixels, and only then scales and
 * rounds.
 */
#include "engine/sdl/web/WebLayout.h"

#include <algorithm>
#include <cmath>

namespace engine::weblayout {

namespace {

float Positive(float value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

// At least 1, so a tiny viewport still has a pixel; 412 at 2.625 is 1081.5 and gives 1082.
int Pixels(float css, float ratio) {
    return std::max(1, static_cast<int>(std::lround(css * ratio)));
}

} // namespace

Display Compute(float cssWidth, float cssHeight, float pixelRatio, Insets insets) {
    Display display;
    cssWidth = Positive(cssWidth);
    cssHeight = Positive(cssHeight);
    pixelRatio = Positive(pixelRatio);
    if (cssWidth == 0 || cssHeight == 0 || pixelRatio == 0) {
        display.width = display.height = 1;
        display.safeArea = {0, 0, 1, 1};
        return display;
    }
    display.width = Pixels(cssWidth, pixelRatio);
    display.height = Pixels(cssHeight, pixelRatio);
    const float left = std::min(Positive(insets.left), cssWidth);
    // The left inset takes its share first: in a width of 400, insets of 300 and 200 become 300
    // and 100.
    const float right = std::min(Positive(insets.right), cssWidth - left);
    const float top = std::min(Positive(insets.top), cssHeight);
    const float bottom = std::min(Positive(insets.bottom), cssHeight - top);
    // In device pixels, rounded at the edges so the area lies inside the display.
    const float x0 = std::round(left * pixelRatio);
    const float x1 = static_cast<float>(display.width) - std::round(right * pixelRatio);
    const float y0 = std::round(bottom * pixelRatio);
    const float y1 = static_cast<float>(display.height) - std::round(top * pixelRatio);
    // Rounding can make the edges cross: width 1 at ratio 1 with insets of 0.5 gives x0 = 1, x1 =
    // 0, so the size stops at 0.
    display.safeArea = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    return display;
}

} // namespace engine::weblayout
