#pragma once
// 2D physics components on Box2D: rigid bodies, box and circle colliders (solid or
// trigger), forces, velocities, torque, ignored pairs and contact callbacks.
//
// A collider belongs to the nearest Rigidbody2D on its object or an ancestor; a
// collider without one is static. Contacts are buffered during a step and
// dispatched after it to both sides (Component::OnCollision / OnTrigger on every
// component of each side's object and of the body's object), so callbacks may
// create, destroy and move bodies. World units; gravity is 0.
#include "engine/Math.h"
#include "engine/scene/Component.h"

#include <vector>

class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;
class Collider;

enum class BodyType { dynamicBody, kinematicBody, staticBody };

struct ContactPoint {
    Vector2 point;
    Vector2 normal;  // from the other collider towards this one
};

// One contact as seen from one side.
struct Collision {
    Collider* collider = nullptr;        // this side's collider
    Collider* otherCollider = nullptr;   // the other side's collider
    Rigidbody2D* rigidbody = nullptr;    // the other side's body, or nullptr
    SceneObject* gameObject = nullptr;   // the other collider's object
    Vector2 relativeVelocity;            // other minus this, at contact
    std::vector<ContactPoint> contacts;
};

class Rigidbody2D : public ComponentT<Rigidbody2D> {
public:
    // Configuration (copied by Clone).
    BodyType bodyType = BodyType::dynamicBody;
    float mass = 1;                 // kg; the body's mass whatever the collider sizes
    float linearDamping = 0;
    float angularDamping = 0;
    float gravityScale = 0;
    bool fixedRotation = false;
    bool bullet = true;             // continuous collision against dynamic bodies too
    bool interpolate = true;        // drawn between the last two steps

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    // Force in newtons applied during the next step only: speed change f*step/mass.
    void AddForce(Vector2 force);
    // Immediate change of momentum.
    void AddImpulse(Vector2 impulse);
    void AddTorque(float torque);
    Vector2 position() const;
    // Moves the body now (teleport); kinematic bodies use it each step.
    void MovePosition(Vector2 p);
    void SetSimulated(bool on);
    bool simulated() const { return _simulated; }

    // Pose to draw: interpolated between the last two steps when `interpolate`.
    Vector2 drawPosition(float alpha) const;
    float drawRotation(float alpha) const;

    b2Body* body() const { return _body; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    b2Body* _body = nullptr;
    bool _simulated = true;
    Vector2 _pendingForce{};
    Vector2 _prevPos{}, _currPos{};
    float _prevRot = 0, _currRot = 0;
    uint64_t _syncedVersion = ~0ull;
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vector2 offset{};
    float friction = 0;
    float bounciness = 0;   // restitution
    // Box2D filter: category bits and the mask of categories this collider meets.
    uint16_t categoryBits = 0x0001;
    uint16_t maskBits = 0xFFFF;

    // The body this collider is attached to, or nullptr for a static collider.
    Rigidbody2D* attachedRigidbody() const;
    // World-space bounding box.
    virtual Bounds bounds() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    b2Fixture* fixture() const { return _fixture; }
    // Rebuilds the shape after a size or offset change.
    void Refresh();

protected:
    Collider() = default;
    Collider(const Collider& o)
        : Component(o), isTrigger(o.isTrigger), offset(o.offset), friction(o.friction),
          bounciness(o.bounciness), categoryBits(o.categoryBits), maskBits(o.maskBits) {}

private:
    friend class PhysicsWorld;
    b2Fixture* _fixture = nullptr;
    b2Body* _ownBody = nullptr;  // static body made for a collider without a Rigidbody2D
    uint64_t _syncedVersion = ~0ull;
};

class BoxCollider2D : public ComponentT<BoxCollider2D, Collider> {
public:
    Vector2 size{1, 1};  // local units, scaled by the object's lossy scale
    Bounds bounds() const override;
};

class CircleCollider2D : public ComponentT<CircleCollider2D, Collider> {
public:
    float radius = 0.5f;  // local units, scaled by the larger of the scale's x and y
    Bounds bounds() const override;
};

class Physics2D {
public:
    // From the next step on, contacts between the two colliders are ignored (or again honoured).
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool IsIgnored(const Collider* a, const Collider* b);
};

} // namespace engine
