/*
 * Spawns a bounce bonus at the horizontal centre, then restarts the boundary-only hit count of
 * each ball directly under the container.
 */
#include "game/shooting/StuckFixer.h"

#include "engine/scene/SceneObject.h"
#include "game/rows/RowsGenerator.h"
#include "game/shooting/Ball.h"
#include "game/shooting/BallsContainer.h"

namespace Zentrix::Scripts {

void StuckFixer::CreateBouncerAtCenterScreen(float y) {
    if (RowsGenerator::instance) RowsGenerator::instance->SpawnBounceBonusAtCenterX(y);
    // The bonus is requested even when no container exists.
    if (!BallsContainer::instance) return;
    for (auto* child : BallsContainer::instance->gameObject()->children())
        if (auto* ball = child->GetComponent<Ball>()) ball->boundOnlyHits = 0;
}

} // namespace Zentrix::Scripts
