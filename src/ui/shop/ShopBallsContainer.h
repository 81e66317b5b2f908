#pragma once
// Marks the parent of the shop's ball objects (one per skin). The scene keeps it out
// of view. One per scene; main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class ShopBallsContainer : public engine::ComponentT<ShopBallsContainer> {
  public:
    // The scene's container; set on creation, cleared when it goes.
    static inline ShopBallsContainer* instance = nullptr;

    void OnCreate() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

} // namespace Zentrix::Scripts
