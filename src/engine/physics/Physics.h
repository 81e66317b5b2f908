#pragma once
// 2D physics components on Box2D: rigid bodies, box and circle colliders (solid or
// trigger), forces, velocities, torque, ignored pairs and contact callbacks.
//
// A collider belongs to the nearest enabled Rigidbody2D on its object or an ancestor
// (placed at its pose relative to that body); a collider without one gets a static
// body of its own. Contacts are buffered during a step and dispatched after it to
// both sides (Component::OnCollision / OnTrigger on every enabled component of each
// side's object and, when different, of its body's object), so callbacks may
// create, destroy, enable, disable and move bodies. World units; gravity is 0.
//
// Transforms are the source of truth for game code: an object whose transform was
// changed since physics last wrote it is teleported there before the next step
// (this is how rows of kinematic bricks move and how balls are repositioned); after
// each step the body poses are written back (world x, y and rotation; z is kept).
//
// Which pairs report contacts:
//   solid:   dynamic vs dynamic, kinematic or static (Box2D's own contacts).
//   trigger: any pair with a sensor in which at least one side has a Rigidbody2D
//            that is dynamic or kinematic. Box2D only reports pairs with a dynamic
//            body, so sensor pairs of kinematic vs static or kinematic bodies (a
//            moving kinematic brick entering a static game-over area) are found by
//            an overlap test of those sensors after each step; they are reported
//            exactly like Box2D's own sensor contacts, after them in the same step.
//   never:   static vs static, and solid kinematic vs kinematic/static.
// Fast bodies: dynamic bodies are continuous against static and kinematic ones (and
// against dynamic ones when `bullet`). Box2D limits a body to 2 units per step; the
// world splits a step into sub-steps when a body is faster, so speeds are never
// clipped. Trigger overlaps are sampled at step ends only.
//
// Swept circles (`Rigidbody2D::sweptCircle`, the game's balls): while such a body is
// dynamic and simulated and carries exactly one solid circle collider centred on it,
// it is moved by the engine's swept-circle solver instead of Box2D. Its path over a
// step is tested exactly against the solid colliders of static and kinematic bodies
// (it turns at every touch, with the larger restitution of the two and no friction,
// and keeps its speed to the last bit against still, fully elastic surfaces), so it is
// never inside one at the end of a step whatever its speed. Swept circles that overlap
// at the end of a step while approaching bounce off each other (once per step and
// pair; positions are kept). Triggers of static and kinematic bodies see a swept circle
// whose path crossed them during the step (an enter, and the exit in the same step if
// it did not stay). Each touch is one collision enter, with its exit at the next step,
// except the first meeting of two `Collider::bounceOnce` circles, which the solver
// answers itself (the pair is ignored from then on; no contact is delivered).
// Swept circles do not meet Box2D's dynamic bodies. Filter bits and ignored pairs hold
// as for Box2D. Contacts of Box2D come first in a step's dispatch, then the solver's
// (touches ball by ball, then ball pairs, then triggers), in a fixed order.
#include "engine/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <optional>
#include <vector>

class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;
class Collider;
class PhysicsWorld;

enum class BodyType { dynamicBody, kinematicBody, staticBody };

struct ContactPoint {
    Vector2 point;
    Vector2 normal; // from the other collider towards this one
};

// One contact as seen from one side. Pointers are valid during the callback only.
struct Collision {
    Collider* collider = nullptr;       // this side's collider
    Collider* otherCollider = nullptr;  // the other side's collider
    Rigidbody2D* rigidbody = nullptr;   // the other side's body, or nullptr
    SceneObject* gameObject = nullptr;  // the other collider's object
    Vector2 relativeVelocity;           // other minus this, at contact (before the response)
    std::vector<ContactPoint> contacts; // empty on exit
};

// Configuration fields are read when the body is made and again before every step,
// so writing them (bodyType, mass, damping, ...) takes effect from the next step on;
// SetBodyType/SetMass apply at once. Main thread; callable from contact callbacks.
class Rigidbody2D : public ComponentT<Rigidbody2D> {
  public:
    Rigidbody2D() = default;
    // Copies the configuration only (Clone); never the body or its motion.
    Rigidbody2D(const Rigidbody2D& o);

    // Configuration (copied by Clone).
    BodyType bodyType = BodyType::dynamicBody;
    float mass = 1; // kg; the body's mass whatever the collider sizes
    float linearDamping = 0;
    float angularDamping = 0;
    float gravityScale = 0;
    bool fixedRotation = false;
    bool bullet = true;      // continuous collision against dynamic bodies too
    bool interpolate = true; // drawn between the last two steps
    // Carried by the swept-circle solver while dynamic (see the top of this file):
    // for many fast circles, such as balls. Rotation stays fixed meanwhile.
    bool sweptCircle = false;

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const; // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    // Force in newtons applied during the next step only: speed change f*step/mass.
    // Forces added before one step add up. Ignored unless the body is dynamic then.
    void AddForce(Vector2 force);
    // Immediate change of momentum (dynamic bodies).
    void AddImpulse(Vector2 impulse);
    // Torque in newton-metres applied during the next step only.
    void AddTorque(float torque);
    // The body's position (the transform's until the body exists).
    Vector2 position() const;
    // Body rotation in degrees.
    float rotation() const;
    // Moves the body and its object now (teleport); kinematic bodies use it each step.
    void MovePosition(Vector2 p);
    // Switches the body type now (Box2D keeps no contact across the switch).
    void SetBodyType(BodyType type);
    void SetMass(float kilograms);
    // A body that is not simulated neither moves nor touches anything.
    void SetSimulated(bool on);
    bool simulated() const { return _simulated; }
    // Moved by the swept-circle solver right now (not by Box2D).
    bool carriedBySolver() const { return _swept; }
    // Takes the configuration of `from` (what Clone copies) while this body is not in
    // the world (disabled, or on an inactive object); its motion was dropped when its
    // object was recycled. Ignored while the body exists.
    void ResetConfiguration(const Rigidbody2D& from);

    // Pose to draw: interpolated between the last two steps when `interpolate`.
    Vector2 drawPosition(float alpha) const;
    float drawRotation(float alpha) const;

    // The Box2D body while enabled on an active object; owned by the world.
    b2Body* body() const { return _body; }
    // Colliders attached to this body, in attachment order. Valid until the next change.
    const std::vector<Collider*>& attachedColliders() const { return _colliders; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Kept for reuse: velocity, spin and the pending force and torque go.
    void OnRecycle() override;

  private:
    friend class PhysicsWorld;
    friend class Collider;
    struct Applied {
        BodyType bodyType = BodyType::dynamicBody;
        float mass = 1, linearDamping = 0, angularDamping = 0, gravityScale = 0;
        bool fixedRotation = false, bullet = true, sweptCircle = false;
        bool operator==(const Applied&) const = default;
    };
    // The mass the world moves the body with: `mass`, or a tiny one when that is not
    // positive (a body needs some).
    float SimulatedMass() const { return mass > 0 ? mass : 1e-4f; }
    b2Body* _body = nullptr;
    bool _simulated = true;
    bool _swept = false; // carried by the solver: _velocity and _currPos are the motion
    int _sweptIndex = -1;
    Applied _applied;
    Vector2 _pendingForce{};
    float _pendingTorque = 0;
    Vector2 _velocity{};                 // kept while there is no body
    float _angularVelocity = 0;          // radians per second, kept while there is no body
    float _inertiaPerMass = 1.0f / 6.0f; // rotational inertia about the centre / mass
    Vector2 _prevPos{}, _currPos{};
    float _prevRot = 0, _currRot = 0;
    uint64_t _syncedVersion = ~0ull;
    int _index = -1; // in the world's body list
    std::vector<Collider*> _colliders;
};

// Shape fields (size, radius, offset, isTrigger, friction, bounciness, filter bits)
// are read when the shape is built: call Refresh() after changing them. Moving or
// scaling the collider's object (also relative to its body) rebuilds by itself.
class Collider : public Component {
  public:
    bool isTrigger = false;
    Vector2 offset{};
    float friction = 0;
    float bounciness = 0; // restitution
    // Box2D filter: category bits and the mask of categories this collider meets.
    uint16_t categoryBits = 0x0001;
    uint16_t maskBits = 0xFFFF;
    // A number the game gives its colliders to tell them apart in contacts (0: none);
    // the engine only copies it. Copied by Clone.
    uint32_t tag = 0;
    // Two swept circles whose colliders both have it bounce off each other once: at
    // their first meeting the solver ignores the pair from then on (as
    // Physics2D::IgnoreCollision would) and delivers no contact for it; `meetings`
    // counts the steps in which the collider had such a meeting. Box2D's bodies
    // deliver such contacts as any other. Copied by Clone (the count is not).
    bool bounceOnce = false;
    uint32_t meetings() const { return _meetings; }

    // The body this collider is attached to, or nullptr for a static collider.
    Rigidbody2D* attachedRigidbody() const { return _attached; }
    // World-space bounding box, from the transform (valid whether enabled or not).
    virtual Bounds bounds() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Kept for reuse: the contacts and meetings go as on destruction, and the collider
    // takes a new serial when it is enabled again, as a new copy would have.
    void OnRecycle() override;

    // The Box2D fixture while enabled on an active object; owned by the world.
    b2Fixture* fixture() const { return _fixture; }
    // Rebuilds the shape after a size or offset change (contacts restart).
    void Refresh();

  protected:
    Collider() = default;
    ~Collider() override;
    Collider(const Collider& o)
        : Component(o), isTrigger(o.isTrigger), offset(o.offset), friction(o.friction),
          bounciness(o.bounciness), categoryBits(o.categoryBits), maskBits(o.maskBits), tag(o.tag),
          bounceOnce(o.bounceOnce) {}

    // Shape in the collider object's own frame for the object's lossy `scale`; the
    // world places it in the body's frame (`center`, `angle` in radians).
    struct ShapeDesc {
        Vector2 center;
        float angle = 0;
        Vector2 halfSize; // box half extents, or (radius, radius)
        bool circle = false;
        bool operator==(const ShapeDesc&) const = default;
    };
    virtual ShapeDesc Describe(Vector3 scale) const = 0;

  private:
    friend class PhysicsWorld;
    friend class Physics2D;
    b2Fixture* _fixture = nullptr;
    b2Body* _ownBody = nullptr; // static body made for a collider without a Rigidbody2D
    Rigidbody2D* _attached = nullptr;
    bool _registered = false;
    int _index = -1;                 // in the world's collider list
    uint64_t _serial = NextSerial(); // creation order: stable keys for pairs
    uint64_t _syncedVersion = ~0ull;
    ShapeDesc _shape; // as built
    // The contact hooks of the objects its contacts go to and of its own object, as of
    // an epoch of SceneObject::contactHooksEpoch() (~0: to be worked out).
    uint8_t _receiverHooks = 0, _ownHooks = 0;
    uint64_t _receiverEpoch = ~0ull;
    int _pairSlot = -1; // in the world's matrix of ignored pairs, once in one
    uint32_t _meetings = 0;
    bool _renewSerial = false; // recycled: a new serial when next enabled
    // Partners of the pairs kept by key rather than by slot (some may be forgotten since).
    std::vector<uint64_t> _ignored;
    static uint64_t NextSerial();
};

class BoxCollider2D : public ComponentT<BoxCollider2D, Collider> {
  public:
    Vector2 size{1, 1}; // local units, scaled by the object's lossy scale
    Bounds bounds() const override;

  protected:
    ShapeDesc Describe(Vector3 scale) const override;
};

class CircleCollider2D : public ComponentT<CircleCollider2D, Collider> {
  public:
    float radius = 0.5f; // local units, scaled by the larger of the scale's x and y
    Bounds bounds() const override;

  protected:
    ShapeDesc Describe(Vector3 scale) const override;
};

class Physics2D {
  public:
    // From the next step on, contacts between the two colliders are ignored (or again
    // honoured); a touching pair ends with an exit. Both must be enabled on active
    // objects; the pair is forgotten when either is disabled. Callable in callbacks.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool IsIgnored(const Collider* a, const Collider* b);
    // PhysicsWorld::CircleCast of the running engine's world (nothing without one).
    static std::optional<CircleCastHit> CircleCast(Vector2 origin, float radius, Vector2 direction,
                                                   float distance, const Collider* as = nullptr);
};

} // namespace engine
