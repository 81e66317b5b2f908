#include "game/shooting/ShootHandler.h"

namespace Zentrix::Scripts {

void ShootHandler::OnCreate() {
    instance = this;
}

void ShootHandler::OnStart() {
    ballsToShoot = ammos;
}

void ShootHandler::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ShootHandler::Reset() {
    StopAllTasks();
    ammos = 1;
    isShooting = false;
}

} // namespace Zentrix::Scripts
