/*
 * Writes the count in OnFrame and picks the label's side in OnLateFrame. When the last ball of a
 * volley has left, Hide starts two tasks: one shrinks the label, the other waits for an empty
 * container and then grows it back. They meet in isHidden, which the first sets and the second
 * clears, and which keeps Hide from being started again on each later frame.
 */
#include "game/shooting/AvailableBallsText.h"

#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "game/session/GameBounds.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/ScaleTween.h"
#include "game/shooting/ShootHandler.h"

#include <algorithm>
#include <cmath>

namespace Zentrix::Scripts {

void AvailableBallsText::OnCreate() {
    SceneInstance::OnCreate();
    text = GetComponent<engine::TextRenderer>();
    const engine::Vector3 s = transform().localScale();
    originalScale = {s.x, s.y};
    sideOffset = transform().localPosition().x;
}

float AvailableBallsText::PlaceX(float launchX, float offset, float halfWidth, float innerLeft,
                                 float innerRight) {
    // Only the preferred side is tested. With offset 0.5 and half width 0.3 the reach is 0.8: from
    // x 2.4 the far edge is at 3.2, past a wall face at 3, so the result is -0.5; from x 2 it ends
    // at 2.8 and 0.5 stays.
    const float reach = std::fabs(offset) + halfWidth;
    if (offset >= 0 ? launchX + reach > innerRight : launchX - reach < innerLeft) return -offset;
    return offset;
}

float AvailableBallsText::halfWidth() const {
    // Bold digits and the "x" are about 0.7 of the font size wide.
    constexpr float ADVANCE = 0.7f;
    const auto* label = text.Get();
    if (!label) return 0;
    return 0.5f * ADVANCE * label->fontSize * static_cast<float>(label->text.size()) *
           std::fabs(transform().lossyScale().x);
}

void AvailableBallsText::OnLateFrame() {
    auto* walls = bounds.Get();
    engine::SceneObject* parent = gameObject()->parent();
    if (!walls || !parent || !walls->leftBound || !walls->rightBound) return;
    const float innerLeft = walls->leftBoundSize().max().x;
    const float innerRight = walls->rightBoundSize().min().x;
    // The width at full size: the label must not jump while it grows and shrinks.
    const float scale = std::fabs(transform().localScale().x);
    // halfWidth() shrinks with the current scale, so that scale is divided out: 0.1 measured at
    // scale 0.25 with an original scale of 1 gives 0.4. At scale zero the division is skipped.
    const float half = scale > 0 ? halfWidth() * std::fabs(originalScale.x) / scale : 0;
    const float x = PlaceX(parent->transform.position().x, sideOffset, half, innerLeft, innerRight);
    engine::Vector3 local = transform().localPosition();
    if (local.x != x) transform().SetLocalPosition({x, local.y, local.z});
}

void AvailableBallsText::OnFrame() {
    auto* s = shooter.Get();
    if (!s) return;
    if (s->isShooting) {
        // A +1 collected while firing lengthens the volley past the count it started with.
        textToShow = std::to_string(std::max(0, s->ballsToShoot));
        if (!isHidden && s->ballsToShoot == 0) Hide();
    } else if (!isHidden) {
        // While hidden after firing, the text keeps the volley's last number, so the new count
        // first appears as the label grows back.
        textToShow = std::to_string(s->ammos);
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
    while (balls && balls->childCount() > 0)
        co_await engine::NextFrame();
    isHidden = false;
    // A short volley can end before the shrink does; both tasks would then write the scale.
    StopTask(_shrink);
    co_await ScaleTowards(transform(), originalScale, animationVelocity);
}

} // namespace Zentrix::Scripts
