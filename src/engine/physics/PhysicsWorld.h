#pragma once
// The 2D physics world of the running engine: one b2World per Engine, gravity 0.
// It owns every b2Body and b2Fixture; Rigidbody2D and Collider components create and
// destroy theirs through it when they are enabled and disabled. Main thread only.
#include "engine/Math.h"

#include <cstdint>
#include <memory>
#include <optional>

class b2World;

namespace engine {

class Rigidbody2D;
class Collider;

// Where a cast circle stopped: its centre there, the touching point on the surface,
// the surface normal (pointing back at the circle) and the distance travelled.
struct CircleCastHit {
    Collider* collider = nullptr;
    Vector2 centroid, point, normal;
    float distance = 0;
};

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The running engine's world, or nullptr.
    static PhysicsWorld* Current();

    // One fixed step of `dt` seconds: bodies whose transforms changed are teleported,
    // configuration changes and pending forces are applied, the world is stepped
    // (in sub-steps when a body would move more than Box2D allows in one), poses are
    // written back and the buffered contacts are dispatched to both sides.
    // Main thread only; not re-entrant (a call from a contact callback is refused).
    void Step(float dt);

    // Solver iterations per step (8 and 3 by default); values below 1 are raised to 1.
    void SetIterations(int velocity, int position);
    int velocityIterations() const { return _velocityIterations; }
    int positionIterations() const { return _positionIterations; }
    void SetGravity(Vector2 g);
    Vector2 gravity() const;
    // Approach speeds (units per second) below which contacts do not bounce; read when
    // a shape is built. Low, so that slow balls still bounce elastically.
    float restitutionThreshold = 0.001f;
    // Upper bound of the sub-steps one Step may take for fast bodies.
    int maxSubSteps = 8;

    // Whether Step times itself (three clock reads a step). Off by default: the game
    // never reads the timings, and a headless run steps hundreds of thousands of times.
    bool measureStepTime = false;
    // Sub-steps taken by the last Step, its length in milliseconds of wall time (contact
    // delivery included), and the part of it spent delivering contacts. The times are
    // those of the last step taken with measureStepTime on (0 before any).
    int lastSubSteps() const { return _lastSubSteps; }
    double lastStepMilliseconds() const { return _lastStepMs; }
    double lastDeliveryMilliseconds() const { return _lastDeliveryMs; }
    // The first solid static or kinematic collider a circle of `radius` meets moving
    // from `origin` along `direction` (any length) for at most `distance` units, as
    // the swept-circle solver would move a ball there now: the same sweep, the same
    // obstacles as the next step starts from (kinematic ones held still), with the
    // collision filter and ignored pairs of `as` when given (else everything solid
    // counts). Triggers and dynamic bodies are not hit. Changes nothing in the world.
    // Main thread only; not during a step.
    std::optional<CircleCastHit> CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                            const Collider* as = nullptr) const;

    // Live Box2D bodies (own static bodies of colliders included).
    int bodyCount() const;
    // The Box2D world; owned here. Do not create or destroy bodies through it.
    b2World* world() const;

  private:
    friend class Rigidbody2D;
    friend class Collider;
    friend class Physics2D;
    struct Impl;

    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Rigidbody2D* rb);
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void RebuildCollider(Collider* c);
    // The collider's memory goes: pending contacts no longer name it.
    void ForgetCollider(const Collider* c);
    void ApplyConfig(Rigidbody2D* rb);
    void SetSimulated(Rigidbody2D* rb); // follows rb->simulated()
    void Teleport(Rigidbody2D* rb);
    void SetIgnored(Collider* a, Collider* b, bool ignore);
    bool IsIgnored(const Collider* a, const Collider* b) const;

    std::unique_ptr<Impl> _impl;
    int _velocityIterations = 8;
    int _positionIterations = 3;
    int _lastSubSteps = 1;
    double _lastStepMs = 0;
    double _lastDeliveryMs = 0;
    bool _stepping = false;
};

} // namespace engine
