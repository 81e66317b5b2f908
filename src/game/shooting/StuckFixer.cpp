/*
 * Has the generator place a deflector at the given height, then restarts the wall-hit count of the
 * balls in flight.
 */
#include "game/shooting/StuckFixer.h"

#include "engine/scene/SceneObject.h"
#include "game/rows/RowsGenerator.h"
#include "game/shooting/Ball.h"
#include "game/shooting/BallsContainer.h"

namespace Zentrix::Scripts {

void StuckFixer::CreateBouncerAtCenterScreen(float y) {
    if (rowsGenerator) rowsGenerator->SpawnBounceBonusAtCenterX(y);
    // Without a container the deflector is still placed.
    if (!balls) return;
    for (auto* child : balls->gameObject()->children())
        if (auto* ball = child->GetComponent<Ball>()) ball->boundOnlyHits = 0;
}

} // namespace Zentrix::Scripts
