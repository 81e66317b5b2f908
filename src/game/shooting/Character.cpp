/*
 * Takes only x from the launch point each frame and writes back the height and depth stored at
 * creation, while the hide and show calls switch the whole waiting ball object and do nothing
 * without one.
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
    if (!pointer) return;
    transform().SetPosition({pointer->transform().position().x, originalPosition.y, originalPosition.z});
}

void Character::HideBallSprite() {
    if (mainBall) mainBall->gameObject()->SetActive(false);
}

void Character::ShowBallSprite() {
    if (mainBall) mainBall->gameObject()->SetActive(true);
}

} // namespace Zentrix::Scripts
