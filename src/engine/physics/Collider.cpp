/*
 * Turns a collider's size, offset and scale into a shape and a world bounding box, and passes its
 * enable, disable, recycle and destroy events to the running PhysicsWorld. The world builds the
 * fixture from Describe, and bounds() starts from the same description, adding the object's pose.
 * Registration needs a running world: without one, enabling logs an error and the other hooks skip
 * the world.
 */
#include "engine/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace engine {

using math::Rotate;

uint64_t Collider::NextSerial() {
    // Counts from 1, so a key packed from two serials is never 0, the empty mark of PairSet.
    static uint64_t next = 0;
    return ++next;
}

Collider::~Collider() {
    if (auto* w = PhysicsWorld::Current()) w->ForgetCollider(this);
}

void Collider::OnEnable() {
    if (_renewSerial && !_registered) {
        _serial = NextSerial();
        _renewSerial = false;
    }
    if (auto* w = PhysicsWorld::Current())
        w->AddCollider(this);
    else
        LogError("Collider on '" + name() + "': no physics world is running");
}

void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

void Collider::OnDestroy() {
    OnDisable();
}

void Collider::OnRecycle() {
    // Must run before the clearing below: RemoveCollider erases this collider's keyed pairs using
    // _ignored and the old serial.
    OnDisable();
    if (auto* w = PhysicsWorld::Current()) w->ForgetCollider(this);
    _ignored.clear();
    _meetings = 0;
    _receiverEpoch = ~0ull;
    _syncedVersion = ~0ull;
    _renewSerial = true;
}

void Collider::Refresh() {
    if (auto* w = PhysicsWorld::Current()) w->RebuildCollider(this);
}

Collider::ShapeDesc BoxCollider2D::Describe(Vector3 scale) const {
    ShapeDesc d;
    d.center = {offset.x * scale.x, offset.y * scale.y};
    d.halfSize = {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
    return d;
}

Bounds BoxCollider2D::bounds() const {
    const Transform& t = transform();
    ShapeDesc d = Describe(t.lossyScale());
    float r = t.rotation();
    Vector3 p = t.position();
    Vector2 c = Vector2(p) + Rotate(d.center, r);
    float cs = std::fabs(std::cos(r * math::DEG2RAD)), sn = std::fabs(std::sin(r * math::DEG2RAD));
    // Half extents of the turned box: half size (2, 1) at 90 degrees gives about (1, 2).
    Vector2 ext{cs * d.halfSize.x + sn * d.halfSize.y, sn * d.halfSize.x + cs * d.halfSize.y};
    return {{c.x, c.y, p.z}, {ext.x * 2, ext.y * 2, 0}};
}

Collider::ShapeDesc CircleCollider2D::Describe(Vector3 scale) const {
    ShapeDesc d;
    d.circle = true;
    d.center = {offset.x * scale.x, offset.y * scale.y};
    float r = std::fabs(radius) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    d.halfSize = {r, r};
    return d;
}

Bounds CircleCollider2D::bounds() const {
    const Transform& t = transform();
    ShapeDesc d = Describe(t.lossyScale());
    Vector3 p = t.position();
    Vector2 c = Vector2(p) + Rotate(d.center, t.rotation());
    return {{c.x, c.y, p.z}, {d.halfSize.x * 2, d.halfSize.y * 2, 0}};
}

} // namespace engine
