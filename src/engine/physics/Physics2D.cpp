/*
 * Forwards pair ignoring and circle casts to the current PhysicsWorld; without one, a change is
 * dropped, no pair counts as ignored and a cast finds nothing.
 */
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace engine {

void Physics2D::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    // Null or identical colliders change nothing; unregistered ones only log a warning.
    if (auto* w = PhysicsWorld::Current()) w->SetIgnored(a, b, ignore);
}

bool Physics2D::IsIgnored(const Collider* a, const Collider* b) {
    if (!a || !b) return false;
    auto* w = PhysicsWorld::Current();
    return w && w->IsIgnored(a, b);
}

std::optional<CircleCastHit> Physics2D::CircleCast(Vector2 origin, float radius, Vector2 direction,
                                                   float distance, const Collider* as) {
    auto* w = PhysicsWorld::Current();
    if (!w) return std::nullopt;
    return w->CircleCast(origin, radius, direction, distance, as);
}

} // namespace engine
