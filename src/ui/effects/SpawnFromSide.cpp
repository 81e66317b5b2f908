/*
 * Flies an element in from beyond a canvas edge, past its place and back. Prepare records the
 * place once, while the element still stands there; reset and startEffect then put it off screen.
 * EffectUpdate moves it in two legs, with maxPointReached choosing the leg, and calls Finish at
 * the place.
 */
#include "ui/effects/SpawnFromSide.h"

#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "ui/effects/EffectSupport.h"

namespace Zentrix::Scripts::GUIEffects {

void SpawnFromSide::Prepare() {
    *_prepared = true;
    SetRect(getRect());
    if (auto* rt = rect()) targetPoint = rt->anchoredPosition;
}

void SpawnFromSide::OnStart() {
    GUIEffect::OnStart();
    // A start before the first frame already took the place.
    if (*_prepared) return;
    // The place must be taken first: reset returns early when unprepared and otherwise moves the
    // element away.
    Prepare();
    reset();
}

void SpawnFromSide::reset() {
    GUIEffect::reset();
    // Reset before the first frame must not lose the element's place.
    if (!*_prepared) return;
    parentCanvasSize = MeasureCanvas(canvasParentRect, gameObject());
    PlaceOffScreen();
}

engine::Task SpawnFromSide::startEffect() {
    if (!*_prepared) {
        Prepare();
        parentCanvasSize = MeasureCanvas(canvasParentRect, gameObject());
    }
    // PlaceOffScreen shifts maxTargetPoint in place, on resets too, so each start begins again
    // from targetPoint; otherwise the offsets would add up.
    maxTargetPoint = targetPoint;
    PlaceOffScreen();
    maxPointReached = false;
    co_await StartExecuting();
}

void SpawnFromSide::PlaceOffScreen() {
    auto* rt = rect();
    if (!rt) return;
    const engine::Vector2 size = rt->size();
    // Wholly off the canvas, wherever the parent sits on it.
    const float extra = ExtraOffScreen(gameObject(), parentCanvasSize, static_cast<int>(side));
    const float outY = parentCanvasSize.y * 0.5f + size.y * 0.5f + extra;
    const float outX = parentCanvasSize.x * 0.5f + size.x * 0.5f + extra;
    // The overshoot lies beyond the place as seen from the starting edge. From the left, with a
    // canvas 1000 wide, an element 200 wide and extra 0, the start is x -600; a place at x 0 with
    // an offset of 40 gives a turn at x 40.
    switch (side) {
    case Side::top:
        rt->SetLocalPosition({targetPoint.x, outY});
        maxTargetPoint.y -= maxReachOffset;
        break;
    case Side::bottom:
        rt->SetLocalPosition({targetPoint.x, -outY});
        maxTargetPoint.y += maxReachOffset;
        break;
    case Side::left:
        rt->SetLocalPosition({-outX, targetPoint.y});
        maxTargetPoint.x += maxReachOffset;
        break;
    case Side::right:
        rt->SetLocalPosition({outX, targetPoint.y});
        maxTargetPoint.x -= maxReachOffset;
        break;
    }
}

void SpawnFromSide::EffectUpdate() {
    auto* rt = rect();
    if (!rt) return;
    const float dt = engine::Time::deltaTime();
    if (!maxPointReached) {
        rt->anchoredPosition = MoveTowards(rt->anchoredPosition, maxTargetPoint, animationVelocity * dt);
        // The distance is squared, so this limit means within 0.00001 units.
        if ((rt->anchoredPosition - maxTargetPoint).SqrMagnitude() < 1e-10f) maxPointReached = true;
    } else {
        rt->anchoredPosition =
            MoveTowards(rt->anchoredPosition, targetPoint, afterMaxPointReachedAnimationVelocity * dt);
        if ((rt->anchoredPosition - targetPoint).SqrMagnitude() < 1e-10f) Finish();
    }
}

void SpawnFromSide::OnCloned(const engine::CloneMap& map) {
    GUIEffect::OnCloned(map);
    canvasParentRect = map.Map(canvasParentRect);
}

} // namespace Zentrix::Scripts::GUIEffects
