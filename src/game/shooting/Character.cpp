/*
 * Keeps the figure in line with the launch point each frame and switches the waiting ball's object
 * on and off for the volley code; a missing Pointer or MainBall makes the call a no-op.
 */
#include "game/shooting/Character.h"

#include "engine/scene/SceneObject.h"
#include "game/shooting/MainBall.h"
#include "game/shooting/Pointer.h"

namespace Zentrix::Scripts {

void Character::OnCreate() {
    SceneInstance::OnCreate();
    originalPosition = transform().position();
}

void Character::OnFrame() {
    if (!Pointer::instance) return;
    transform().SetPosition(
        {Pointer::instance->transform().position().x, originalPosition.y, originalPosition.z});
}

void Character::HideBallSprite() {
    if (MainBall::instance) MainBall::instance->gameObject()->SetActive(false);
}

void Character::ShowBallSprite() {
    if (MainBall::instance) MainBall::instance->gameObject()->SetActive(true);
}

} // namespace Zentrix::Scripts
