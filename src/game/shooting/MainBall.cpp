/*
 * Makes the waiting ball's object active again after a volley hid it.
 */
#include "game/shooting/MainBall.h"

#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts {

void MainBall::Reset() {
    gameObject()->SetActive(true);
}

} // namespace Zentrix::Scripts
