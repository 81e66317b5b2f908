/*
 * Empties the container by destroying its children, from a list taken before the first Destroy
 * call.
 */
#include "game/rows/GraphicEffectsContainer.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts {

void GraphicEffectsContainer::Reset() {
    auto children = gameObject()->children();
    for (auto* child : children)
        gameObject()->scene()->Destroy(child);
}

} // namespace Zentrix::Scripts
