#include "game/session/TagManager.h"

#include "engine/scene/SceneObject.h"
#include "game/session/Tag.h"

namespace Zentrix::Scripts {

std::string TagManager::GetTag(const engine::SceneObject* go) {
    if (!go) return "";
    const Tag* tag = go->GetComponent<Tag>();
    return tag ? tag->value : "";
}

} // namespace Zentrix::Scripts
