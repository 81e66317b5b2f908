#pragma once
// The object under which every floating effect (hit particles, +1 labels) is placed,
// so that a game reset sweeps them away. One per scene; main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class GraphicEffectsContainer : public engine::ComponentT<GraphicEffectsContainer> {
  public:
    // The scene's container; set on creation, cleared when it goes.
    static inline GraphicEffectsContainer* instance = nullptr;

    // Destroys every child (at the frame's destruction point).
    void Reset();

    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace Zentrix::Scripts
