#pragma once
// Which ball, if any, a pickup's trigger contact comes from. A ball's collider sits on
// a child of the object tagged "Ball" that carries its rigid body, so the tagged object
// is found through the collider's body or, failing that, its object's parent.
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "game/session/Tag.h"
#include "game/session/TagManager.h"

namespace Zentrix::Scripts {

// The ball's tagged object, or nullptr when the collider is not a ball's. Valid
// during the contact callback only.
inline engine::SceneObject* BallTouching(const engine::Collider& other) {
    if (engine::Rigidbody2D* body = other.attachedRigidbody())
        if (TagManager::GetTag(body->gameObject()) == Tag::BALL) return body->gameObject();
    engine::SceneObject* go = other.gameObject();
    engine::SceneObject* parent = go ? go->parent() : nullptr;
    return TagManager::GetTag(parent) == Tag::BALL ? parent : nullptr;
}

} // namespace Zentrix::Scripts
