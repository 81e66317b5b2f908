/*
 * Returns a Tag's string by reference; a function-local static backs the empty result, so the
 * reference never points at a temporary.
 */
#include "game/session/TagManager.h"

#include "engine/scene/SceneObject.h"
#include "game/session/Tag.h"

namespace Zentrix::Scripts {

const std::string& TagManager::GetTag(const engine::SceneObject* go) {
    static const std::string none;
    if (!go) return none;
    const Tag* tag = go->GetComponent<Tag>();
    return tag ? tag->value : none;
}

} // namespace Zentrix::Scripts
