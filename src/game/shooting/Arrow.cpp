/*
 * Combines the held finger, the launch point's permission, the shooter's state and the number of
 * balls in flight into one condition each frame, which picks Show or Hide. Both return at once
 * when isShowing already agrees, so a tween starts only on a change. They share one task handle
 * and stop the running tween first, or two tweens would write the same scale.
 */
#include "game/shooting/Arrow.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/ScaleTween.h"
#include "game/shooting/ShootHandler.h"

namespace Zentrix::Scripts {

void Arrow::OnCreate() {
    SceneInstance::OnCreate();
    const engine::Vector3 s = transform().localScale();
    // Read before the scale is zeroed below, or the arrow would grow to nothing.
    maxScale = {s.x, s.y};
    transform().SetLocalScale({0, 0, 0});
}

void Arrow::OnFrame() {
    const bool held = engine::Input::GetPointerHeld();
    const bool allowed = pointer && pointer->isShotAllowed();
    const bool firing = shooter && shooter->isShooting;
    const bool inFlight = balls && balls->childCount() > 0;
    if (held && allowed && !firing && !inFlight)
        Show();
    else
        Hide();
}

void Arrow::Show() {
    if (isShowing) return;
    StopTask(_animation);
    isShowing = true;
    _animation = StartTask(ScaleTowards(transform(), maxScale, showVelocity));
}

void Arrow::Hide() {
    if (!isShowing) return;
    isShowing = false;
    StopTask(_animation);
    _animation = StartTask(ScaleTowards(transform(), {0, 0}, showVelocity));
}

} // namespace Zentrix::Scripts
