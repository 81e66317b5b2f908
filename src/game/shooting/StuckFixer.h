#pragma once
// The stuck-ball fix: a ball that keeps bouncing between the walls and the ceiling
// without touching anything else gets a deflector placed in its path. One per scene;
// main thread only.
#include "core/SceneInstance.h"

#include <cstdint>

namespace Zentrix::Scripts {

class BallsContainer;
class RowsGenerator;

class StuckFixer : public SceneInstance<StuckFixer> {
  public:
    // Handed over by the scene builder: the generator that places the deflector and
    // the container of the balls in flight.
    engine::Ref<RowsGenerator> rowsGenerator;
    engine::Ref<BallsContainer> balls;
    // Consecutive wall or ceiling contacts of one ball that call for a deflector.
    std::int32_t maxOnlyBoundHits = 15;

    // A deflector at (0, y) in a row of its own; every ball in flight starts counting
    // afresh. Callable from contact callbacks.
    void CreateBouncerAtCenterScreen(float y);
};

} // namespace Zentrix::Scripts
