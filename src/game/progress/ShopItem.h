#pragma once
// A ball object of the shop: named after its skin, carrying the skin's picture. The
// playing ball wears a copy of the selected one. Lives under the ShopBallsContainer.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class ShopItem : public engine::ComponentT<ShopItem> {
  public:
    // The object's local scale as taken on creation; the ball gives its copy this scale.
    engine::Vector2 originalScale{1, 1};

    // Takes the object's current local scale as originalScale.
    void TakeOriginalScale();

    void OnCreate() override { TakeOriginalScale(); }
};

} // namespace Zentrix::Scripts
