#pragma once
// The object under which every floating effect (hit particles, +1 labels) is placed,
// so that a game reset sweeps them away. One per scene; main thread only.
#include "core/SceneInstance.h"

namespace Zentrix::Scripts {

class GraphicEffectsContainer : public SceneInstance<GraphicEffectsContainer> {
  public:
    // Destroys every child (at the frame's destruction point).
    void Reset();
};

} // namespace Zentrix::Scripts
