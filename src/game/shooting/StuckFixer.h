#pragma once
// The stuck-ball fix: a ball that keeps bouncing between the walls and the ceiling
// without touching anything else gets a deflector placed in its path. One per scene;
// main thread only.
#include "core/SceneInstance.h"

#include <cstdint>

namespace Zentrix::Scripts {

class StuckFixer : public SceneInstance<StuckFixer> {
  public:
    // Consecutive wall or ceiling contacts of one ball that call for a deflector.
    std::int32_t maxOnlyBoundHits = 15;

    // A deflector at (0, y) in a row of its own; every ball in flight starts counting
    // afresh. Callable from contact callbacks.
    void CreateBouncerAtCenterScreen(float y);
};

} // namespace Zentrix::Scripts
