/*
 * Sorts what enters the area by tag: balls are ignored, bricks end the game, and other row objects
 * destroy themselves.
 */
#include "game/session/GameOverBound.h"

#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "game/rows/RowObject.h"
#include "game/session/GameManager.h"
#include "game/session/Tag.h"
#include "game/session/TagManager.h"

namespace Zentrix::Scripts {

void GameOverBound::OnTrigger(engine::Collider& other) {
    engine::SceneObject* go = other.gameObject();
    if (!go) return;
    // The ball's tag is looked up on the collider's parent, the brick's on the object itself.
    if (TagManager::GetTag(go->parent()) == Tag::BALL) return;
    if (TagManager::GetTag(go) == Tag::BRICK) {
        if (game) game->GameOver();
        return;
    }
    if (auto* rowObject = go->GetComponent<RowObject>()) rowObject->DestroySelf();
}

} // namespace Zentrix::Scripts
