/*
 * Stores the box collider's extents at start; without a collider boundSize keeps its default.
 */
#include "game/session/BottomBound.h"

#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts {

void BottomBound::OnStart() {
    if (auto* box = GetComponent<engine::BoxCollider2D>()) boundSize = box->bounds();
}

} // namespace Zentrix::Scripts
