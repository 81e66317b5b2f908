/*
 * Starts the marker at zero scale and animates it between that and its scene scale. Show and Hide
 * share one task handle.
 */
#include "game/shooting/TouchPoint.h"

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "game/shooting/ScaleTween.h"

namespace Zentrix::Scripts {

void TouchPoint::OnCreate() {
    SceneInstance::OnCreate();
    originalPosition = transform().position();
    // The scale must be read before it is zeroed, or Show would have nothing to grow to.
    const engine::Vector3 s = transform().localScale();
    originalScale = {s.x, s.y};
    transform().SetLocalScale({0, 0, 0});
    canSetNewTouchPoint = true;
}

void TouchPoint::Show() {
    // Stops a running shrink first, since two tasks would pull the scale opposite ways.
    StopTask(_animation);
    isShowing = true;
    if (canSetNewTouchPoint) {
        if (auto* cam = camera.Get()) {
            engine::Vector3 p = cam->ScreenToWorldPoint(engine::Input::pointerPosition());
            transform().SetPosition({p.x, p.y, originalPosition.z});
        }
        canSetNewTouchPoint = false;
    }
    _animation = StartTask(ScaleTowards(transform(), originalScale, spawnVelocity));
}

void TouchPoint::Hide() {
    isShowing = false;
    StopTask(_animation);
    _animation = StartTask(ScaleTowards(transform(), {0, 0}, spawnVelocity));
}

} // namespace Zentrix::Scripts
