#include "game/shooting/MainBall.h"

#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts {

void MainBall::OnCreate() {
    instance = this;
}

void MainBall::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MainBall::Reset() {
    gameObject()->SetActive(true);
}

} // namespace Zentrix::Scripts
