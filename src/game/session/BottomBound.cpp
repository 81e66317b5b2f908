#include "game/session/BottomBound.h"

#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts {

void BottomBound::OnCreate() {
    instance = this;
}

void BottomBound::OnStart() {
    if (auto* box = GetComponent<engine::BoxCollider2D>()) boundSize = box->bounds();
}

void BottomBound::OnDestroy() {
    if (instance == this) instance = nullptr;
}

} // namespace Zentrix::Scripts
