#include "ui/effects/MoveOffScreen.h"

#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "ui/effects/EffectSupport.h"

namespace Zentrix::Scripts::GUIEffects {

void MoveOffScreen::Prepare() {
    *_prepared = true;
    if (auto* rt = getRect()) originalPosition = rt->anchoredPosition;
}

void MoveOffScreen::OnStart() {
    GUIEffect::OnStart();
    // A start before the first frame already took the position.
    if (*_prepared) return;
    Prepare();
    reset();
}

void MoveOffScreen::reset() {
    GUIEffect::reset();
    // Reset before the first frame (a screen hidden right after it was built) must not
    // move the element to a position that was never taken.
    if (!*_prepared) return;
    parentCanvasSize = MeasureCanvas(canvasParentRect, gameObject());
    SetRect(getRect());
    if (auto* rt = rect()) rt->anchoredPosition = originalPosition;
    ComputeTarget();
}

engine::Task MoveOffScreen::startEffect() {
    if (!*_prepared) {
        // Also marks the effect as prepared, so that an OnStart() coming after this skips its
        // reset, which would clear the executing flag and halt the run.
        Prepare();
        parentCanvasSize = MeasureCanvas(canvasParentRect, gameObject());
        SetRect(getRect());
    }
    if (auto* rt = rect()) rt->anchoredPosition = originalPosition;
    ComputeTarget();
    co_await StartExecuting();
}

void MoveOffScreen::ComputeTarget() {
    engine::Vector2 size = rect() ? rect()->size() : engine::Vector2{};
    // Wholly off the canvas, wherever the parent sits on it.
    const float extra = ExtraOffScreen(gameObject(), parentCanvasSize, static_cast<int>(side));
    switch (side) {
    case Side::top:
        targetPoint.y = parentCanvasSize.y * 0.5f + size.y * 0.5f + extra;
        break;
    case Side::bottom:
        targetPoint.y = -(parentCanvasSize.y * 0.5f + size.y * 0.5f + extra);
        break;
    case Side::left:
        targetPoint.x = -(parentCanvasSize.x * 0.5f + size.x * 0.5f + extra);
        break;
    case Side::right:
        targetPoint.x = parentCanvasSize.x * 0.5f + size.x * 0.5f + extra;
        break;
    }
}

void MoveOffScreen::EffectUpdate() {
    auto* rt = rect();
    if (!rt) return;
    rt->anchoredPosition =
        MoveTowards(rt->anchoredPosition, targetPoint, animationVelocity * engine::Time::deltaTime());
    // Compares squared lengths, so the run ends within 0.00001 units of the target and does not
    // depend on exact float equality.
    if ((rt->anchoredPosition - targetPoint).SqrMagnitude() < 1e-10f) Finish();
}

void MoveOffScreen::OnCloned(const engine::CloneMap& map) {
    GUIEffect::OnCloned(map);
    canvasParentRect = map.Map(canvasParentRect);
}

} // namespace Zentrix::Scripts::GUIEffects
