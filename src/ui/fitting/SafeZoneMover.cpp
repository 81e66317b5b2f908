/*
 * Reads the safe area in pixels, scales it by canvas height over screen height and writes it as
 * the position and size of a rectangle held at the bottom left. Compute derives the numbers from
 * the current screen, and Align applies them and records the screen version, which OnFrame
 * compares to decide whether to align again.
 */
#include "ui/fitting/SafeZoneMover.h"

#include "core/Coroutines.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Zentrix::Scripts {

using engine::Screen;
using engine::ScreenOrientation;

namespace {
constexpr float ZERO_OFFSET = 1e-8f;
constexpr float FULL_SPAN_TOLERANCE = 1e-5f;
} // namespace

float SafeZoneMover::GetOffsetEstimated() {
    int longer = std::max(Screen::width(), Screen::height());
    int shorter = std::min(Screen::width(), Screen::height());
    // Integer division truncates the ratio: 2340 by 1080 gives 2 and gets an estimate of about 82
    // pixels, while 1920 by 1080 gives 1 and gets none.
    if (longer / shorter < 2) return 0;
    return static_cast<float>(longer) * ESTIMATED_INSET_SHARE;
}

float SafeZoneMover::CheckOffset(float offset, ScreenOrientation orientation) {
    if (std::fabs(offset) >= ZERO_OFFSET) return offset;
    return Screen::orientation() == orientation ? GetOffsetEstimated() : 0;
}

SafeZoneMover::Placement SafeZoneMover::Compute(float canvasHeight) {
    // Canvas units per pixel: 1920 over 2400 is 0.8, so a safe height of 2300 pixels becomes 1840
    // units.
    float s = canvasHeight / static_cast<float>(Screen::height());
    engine::Rect safe = Screen::safeArea();
    float estimated = GetOffsetEstimated();
    ScreenOrientation o = Screen::orientation();

    float left = CheckOffset(safe.x * s, ScreenOrientation::landscapeLeft);
    float bottom = CheckOffset(safe.y * s, ScreenOrientation::portraitUpsideDown);
    // The safe width, so that a left inset does not push the rectangle off the right edge.
    float width = safe.width * s;
    // A safe area as wide as the screen means no side inset was reported. In landscapeRight the
    // left offset stays 0, so the narrower width frees the strip on the right.
    if (std::fabs(safe.width - static_cast<float>(Screen::width())) < FULL_SPAN_TOLERANCE &&
        Screen::isLandscape())
        width -= estimated * s;
    float height = safe.height * s;
    // Likewise for height: in portrait the bottom offset stays 0, so the strip is freed at the
    // top.
    if (std::fabs(safe.height - static_cast<float>(Screen::height())) < FULL_SPAN_TOLERANCE &&
        (o == ScreenOrientation::portrait || o == ScreenOrientation::portraitUpsideDown))
        height -= estimated * s;
    return {{left, bottom}, {width, height}};
}

void SafeZoneMover::OnCreate() {
    r = GetComponent<engine::ui::RectTransform>();
    if (auto* scaler = GetComponentInParent<engine::ui::CanvasScaler>())
        canv = scaler->GetComponent<engine::ui::RectTransform>();
}

void SafeZoneMover::OnStart() {
    Align();
    // The delayed calls can outlive this component, so they hold a Ref and test it instead of
    // capturing the raw pointer.
    engine::Ref<SafeZoneMover> self(this);
    for (float delay : {1.0f, 3.0f})
        Coroutines::ActionDelayed(
            [self] {
                if (self) self->Align();
            },
            delay);
}

void SafeZoneMover::OnFrame() {
    if (_screenVersion != Screen::version()) Align();
}

void SafeZoneMover::Align() {
    engine::ui::RectTransform* rect = r.Get();
    if (!rect) return;
    _screenVersion = Screen::version();
    float canvasHeight = canv ? canv->rect().height : static_cast<float>(Screen::height());
    Placement p = Compute(canvasHeight);
    // With both anchors on one point, sizeDelta is the actual size; with the pivot there too,
    // anchoredPosition is the offset of the bottom left corner.
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0, 0};
    rect->anchoredPosition = p.position;
    rect->sizeDelta = p.size;
}

void SafeZoneMover::OnCloned(const engine::CloneMap& map) {
    r = map.Map(r);
    canv = map.Map(canv);
}

} // namespace Zentrix::Scripts
