/*
 * Works out how many pixels a canvas unit covers, from a fixed factor or from the ratio of the
 * screen to a reference resolution.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float CanvasScaler::ScaleWithScreenSize(Vector2 screen, Vector2 reference, float match) {
    // Written as a negated test so that NaN sizes also end here, before the divisions and
    // logarithms.
    if (!(reference.x > 0 && reference.y > 0 && screen.x > 0 && screen.y > 0)) return 1;
    float m = std::clamp(match, 0.0f, 1.0f);
    float logW = std::log2(screen.x / reference.x);
    float logH = std::log2(screen.y / reference.y);
    // With width ratio 2, height ratio 1 and match 0.5 this is 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

float CanvasScaler::CurrentScale() const {
    if (uiScaleMode == ScaleMode::constantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (screenMatchMode == ScreenMatchMode::expand && referenceResolution.x > 0 && referenceResolution.y > 0)
        return std::min(static_cast<float>(Screen::width()) / referenceResolution.x,
                        static_cast<float>(Screen::height()) / referenceResolution.y);
    return ScaleWithScreenSize({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                               referenceResolution, matchWidthOrHeight);
}

} // namespace engine::ui
