/*
 * Forwards changes and queries of ignored collider pairs to the current physics world.
 */
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace engine {

void Physics2D::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    // With no current world the request is dropped, not kept for later.
    if (auto* w = PhysicsWorld::Current()) w->SetIgnored(a, b, ignore);
}

bool Physics2D::IsIgnored(const Collider* a, const Collider* b) {
    if (!a || !b) return false;
    auto* w = PhysicsWorld::Current();
    return w && w->IsIgnored(a, b);
}

} // namespace engine
