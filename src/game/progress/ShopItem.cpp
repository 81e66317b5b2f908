/*
 * Records a ball object's local x and y scale, leaving out z.
 */
#include "game/progress/ShopItem.h"

#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts {

void ShopItem::TakeOriginalScale() {
    engine::Vector3 s = transform().localScale();
    originalScale = {s.x, s.y};
}

} // namespace Zentrix::Scripts
