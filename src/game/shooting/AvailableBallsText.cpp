/*
 * Rewrites the label every frame and animates its scale with two tasks. Hide starts both: one
 * shrinks the label while the other waits for BallsContainer to empty and then takes over to grow
 * it. isHidden links them to OnFrame, which leaves the text alone between the end of firing and
 * the regrowth.
 */
#include "game/shooting/AvailableBallsText.h"

#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/ScaleTween.h"
#include "game/shooting/ShootHandler.h"

#include <algorithm>

namespace Zentrix::Scripts {

void AvailableBallsText::OnCreate() {
    SceneInstance::OnCreate();
    text = GetComponent<engine::TextRenderer>();
    const engine::Vector3 s = transform().localScale();
    originalScale = {s.x, s.y};
}

void AvailableBallsText::OnFrame() {
    auto* shooter = ShootHandler::instance;
    if (!shooter) return;
    if (shooter->isShooting) {
        // A +1 collected while firing lengthens the volley past the count it started with.
        textToShow = std::to_string(std::max(0, shooter->ballsToShoot));
        // isHidden is set by ShrinkTask and keeps later frames of the same volley from starting
        // the animation again.
        if (!isHidden && shooter->ballsToShoot == 0) Hide();
    } else if (!isHidden) {
        textToShow = std::to_string(shooter->ammos);
    }
    if (text) text->text = "x" + textToShow;
}

void AvailableBallsText::Hide() {
    StopTask(_shrink);
    StopTask(_show);
    _shrink = StartTask(ShrinkTask());
    _show = StartTask(ShowTask());
}

void AvailableBallsText::Show() {
    StopTask(_show);
    _show = StartTask(ShowTask());
}

engine::Task AvailableBallsText::ShrinkTask() {
    isHidden = true;
    co_await ScaleTowards(transform(), {0, 0}, animationVelocity);
}

engine::Task AvailableBallsText::ShowTask() {
    while (BallsContainer::instance && BallsContainer::instance->childCount() > 0)
        co_await engine::NextFrame();
    isHidden = false;
    // The shrink may still be running if the balls return quickly; it must stop before the scale
    // grows.
    StopTask(_shrink);
    co_await ScaleTowards(transform(), originalScale, animationVelocity);
}

} // namespace Zentrix::Scripts
