#pragma once
// The ball-skin shop. For now only the hook the saved-game restore calls; the shop
// itself comes with the screens. One per scene; main thread only.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class ShopHandler : public engine::ComponentT<ShopHandler> {
  public:
    // The scene's shop; set on creation, cleared when it goes.
    static inline ShopHandler* instance = nullptr;

    // Puts the selected skin on the waiting ball (no skins yet: nothing to do).
    void ReApplySkin() {}

    void OnCreate() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

} // namespace Zentrix::Scripts
