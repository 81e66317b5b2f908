#include "engine/physics/PhysicsWorld.h"

#include "engine/Log.h"
#include "engine/physics/PairBits.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SweptCircles.h"
#include "engine/scene/SceneObject.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {

namespace {

PhysicsWorld* g_world = nullptr;

// Box2D clips a body's motion at b2_maxTranslation / b2_maxRotation per step; a step
// is split so that no sub-step comes near either.
constexpr float MAX_SUBSTEP_TRAVEL = 0.75f * b2_maxTranslation;
constexpr float MAX_SUBSTEP_TURN = 0.75f * b2_maxRotation;
// Shape changes below this (units, radians) are float noise of the transform chain.
constexpr float SHAPE_EPSILON = 1e-4f;
constexpr float MIN_EXTENT = 1e-3f;

b2Vec2 B2(Vector2 v) {
    return {v.x, v.y};
}
Vector2 V2(b2Vec2 v) {
    return {v.x, v.y};
}

b2BodyType B2(BodyType t) {
    switch (t) {
    case BodyType::dynamicBody:
        return b2_dynamicBody;
    case BodyType::kinematicBody:
        return b2_kinematicBody;
    case BodyType::staticBody:
        return b2_staticBody;
    }
    return b2_staticBody;
}

Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

Vector2 Rotate(Vector2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// b2Contact::FlagForFiltering is protected; a pointer to it formed through a derived
// class is the standard way to reach it.
struct ContactAccess : b2Contact {
    static constexpr auto flag = &ContactAccess::FlagForFiltering;
};
constexpr auto FlagForFiltering = ContactAccess::flag;

bool Near(float a, float b) {
    return std::fabs(a - b) <= SHAPE_EPSILON;
}

// True unless the collider's object or an ancestor is being deactivated or destroyed.
bool Staying(const Collider* c) {
    for (const SceneObject* o = c->gameObject(); o; o = o->parent())
        if (!o->activeInHierarchy() || o->isDestroyQueued()) return false;
    return true;
}

// A contact waiting to be dispatched. Its colliders are plain pointers: a destroyed
// collider reads as destroyed until its memory goes, and the world forgets the ones
// that go (PhysicsWorld::ForgetCollider) before it reads pending contacts again.
// Thousands of ball contacts a step would otherwise count on both colliders'
// liveness tokens twice each.
struct Event {
    enum Kind : uint8_t { collisionEnter, collisionExit, triggerEnter, triggerExit };
    Kind kind = collisionEnter;
    uint8_t pointCount = 0;
    Collider *a = nullptr, *b = nullptr;
    Vector2 normal; // from a towards b
    Vector2 points[b2_maxManifoldPoints];
    Vector2 velocityA, velocityB;
    bool enter() const { return kind == collisionEnter || kind == triggerEnter; }
    bool trigger() const { return kind == triggerEnter || kind == triggerExit; }
};

// A set of pair keys (never 0 or ~0) in one flat table: thousands of ball pairs are
// ignored in a crowded volley, and each lookup is one probe or two.
class PairSet {
  public:
    bool contains(uint64_t key) const {
        if (_count == 0) return false;
        const size_t mask = _slots.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const uint64_t s = _slots[i];
            if (s == key) return true;
            if (s == EMPTY) return false;
        }
    }
    // False when the key was there already.
    bool insert(uint64_t key) {
        if ((_count + _tombs + 1) * 2 > _slots.size()) Rehash(std::max<size_t>(16, (_count + 1) * 4));
        const size_t mask = _slots.size() - 1;
        size_t free = SIZE_MAX;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const uint64_t s = _slots[i];
            if (s == key) return false;
            if (s == TOMB && free == SIZE_MAX) free = i;
            if (s == EMPTY) {
                if (free == SIZE_MAX) free = i;
                break;
            }
        }
        if (_slots[free] == TOMB) --_tombs;
        _slots[free] = key;
        ++_count;
        return true;
    }
    // False when the key was not there.
    bool erase(uint64_t key) {
        if (_count == 0) return false;
        const size_t mask = _slots.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const uint64_t s = _slots[i];
            if (s == EMPTY) return false;
            if (s == key) {
                _slots[i] = TOMB;
                --_count;
                ++_tombs;
                return true;
            }
        }
    }

  private:
    static constexpr uint64_t EMPTY = 0, TOMB = ~0ull;
    static size_t Hash(uint64_t x) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return static_cast<size_t>(x);
    }
    void Rehash(size_t atLeast) {
        size_t size = 16;
        while (size < atLeast)
            size *= 2;
        std::vector<uint64_t> old(size, EMPTY);
        old.swap(_slots);
        _count = _tombs = 0;
        for (uint64_t k : old)
            if (k != EMPTY && k != TOMB) insert(k);
    }
    std::vector<uint64_t> _slots;
    size_t _count = 0, _tombs = 0;
};

// A sensor pair that Box2D does not report (no dynamic body), found by overlap.
struct Overlap {
    uint64_t key;
    Ref<Collider> a, b;
};

} // namespace

struct PhysicsWorld::Impl final : b2ContactListener,
                                  b2ContactFilter,
                                  b2QueryCallback,
                                  SweptCircleSolver::PairFilter {
    PhysicsWorld* owner;
    b2World world{b2Vec2(0, 0)};
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider*> colliders;
    std::vector<Collider*> sensors; // attached trigger colliders
    std::vector<Event> events, batch;
    std::vector<Overlap> overlaps, found;
    Collision scratch;
    // Overlap query state.
    Collider* querySensor = nullptr;
    // Ignored pairs: of two colliders with slots in `pairBits`, else by PairKey in
    // `ignoredPairs` (the colliders' own lists serve removal).
    PairBits pairBits;
    PairSet ignoredPairs;
    // Bodies carried by the swept-circle solver, in the solver's order.
    std::vector<Rigidbody2D*> swept;
    SweptCircleSolver solver;
    // The colliders the solver sees as obstacles (on an enabled static or kinematic
    // body), in the order of `colliders`; listed again only after a collider was added,
    // removed, attached or detached, or a body changed its type or was enabled or
    // disabled. Their poses and settings are read at every step.
    std::vector<Collider*> obstacleColliders;
    bool obstaclesDirty = true;
    std::vector<Overlap> sweptOverlaps, sweptFound; // trigger pairs of swept circles
    // Solver contacts end in the next step, where their exits are delivered among the
    // events at `exitsAt` (after Box2D's). Most have nobody to hear the exit (`quiet`,
    // worked out as the enter was delivered): while no receiver could have appeared
    // since (ReceiversStamp() unchanged), those are left out without being read.
    struct Touch {
        Collider *a, *b;
        bool quiet;
    };
    std::vector<Touch> lastTouches, exiting;
    uint64_t lastTouchesStamp = 0, exitingStamp = 0;
    bool lastTouchesMarked = false, exitingMarked = false; // the stamps hold for the marks
    size_t exitsAt = 0;
    size_t touchesFrom = 0, touchesTo = 0; // this step's solver contacts among the events
    // Colliders whose memory went while contacts naming them were pending.
    std::vector<const Collider*> gone;
    uint64_t attachments = 0; // colliders attached so far (a receiver of theirs may change)
    struct PassedPair {
        uint64_t key;
        Collider *a, *b;
        bool inside;
    };
    std::vector<PassedPair> passed;
    // No body for Box2D to move this step (no dynamic body, no moving kinematic one):
    // its step, which would find nothing, is left out.
    bool box2dIdle = false;

    explicit Impl(PhysicsWorld* w) : owner(w) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetAutoClearForces(false); // cleared once after all sub-steps
    }

    static uint64_t PairKey(uint64_t x, uint64_t y) { return x < y ? (x << 32 | y) : (y << 32 | x); }
    static uint64_t PairKey(const Collider* a, const Collider* b) { return PairKey(a->_serial, b->_serial); }

    bool Ignored(const Collider* a, const Collider* b) const override {
        if (a->_pairSlot >= 0 && b->_pairSlot >= 0 && pairBits.Test(a->_pairSlot, b->_pairSlot)) return true;
        if (a->_ignored.empty() || b->_ignored.empty()) return false;
        return ignoredPairs.contains(PairKey(a, b));
    }
    const PairBits& Slots() const override { return pairBits; }
    PairBits& MutableSlots() const override { return const_cast<PairBits&>(pairBits); }
    bool IgnoredIds(uint64_t a, uint64_t b) const override { return ignoredPairs.contains(PairKey(a, b)); }

    // --- Box2D callbacks (during b2World::Step, or outside it when bodies change) ---

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const b2Filter& A = fa->GetFilterData();
        const b2Filter& B = fb->GetFilterData();
        if (A.groupIndex == B.groupIndex && A.groupIndex != 0) return A.groupIndex > 0;
        if ((A.maskBits & B.categoryBits) == 0 || (A.categoryBits & B.maskBits) == 0) return false;
        Collider* ca = ColliderOf(fa);
        Collider* cb = ColliderOf(fb);
        return !(ca && cb && Ignored(ca, cb));
    }

    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }

    void Record(b2Contact* contact, bool begin) {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider* ca = ColliderOf(fa);
        Collider* cb = ColliderOf(fb);
        if (!ca || !cb) return;
        Event& e = events.emplace_back();
        e.a = ca;
        e.b = cb;
        if (fa->IsSensor() || fb->IsSensor()) {
            e.kind = begin ? Event::triggerEnter : Event::triggerExit;
            return;
        }
        e.kind = begin ? Event::collisionEnter : Event::collisionExit;
        b2Body* ba = fa->GetBody();
        b2Body* bb = fb->GetBody();
        b2Vec2 at = ba->GetWorldCenter();
        if (begin) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int n = std::clamp(contact->GetManifold()->pointCount, 0, b2_maxManifoldPoints);
            e.pointCount = static_cast<uint8_t>(n);
            e.normal = V2(wm.normal);
            for (int i = 0; i < n; ++i)
                e.points[i] = V2(wm.points[i]);
            if (n > 0) at = wm.points[0];
        }
        e.velocityA = V2(ba->GetLinearVelocityFromWorldPoint(at));
        e.velocityB = V2(bb->GetLinearVelocityFromWorldPoint(at));
    }

    // Overlap query for one sensor (b2QueryCallback).
    bool ReportFixture(b2Fixture* f) override {
        Collider* s = querySensor;
        b2Fixture* fs = s->_fixture;
        b2Body* bs = fs->GetBody();
        b2Body* bf = f->GetBody();
        if (bf == bs) return true;
        b2BodyType tf = bf->GetType();
        // Pairs with a dynamic body are Box2D's; static pairs never meet.
        if (tf == b2_dynamicBody || (tf == b2_staticBody && bs->GetType() == b2_staticBody)) return true;
        Collider* other = ColliderOf(f);
        if (!other || !ShouldCollide(fs, f)) return true;
        if (!b2TestOverlap(fs->GetShape(), 0, f->GetShape(), 0, bs->GetTransform(), bf->GetTransform()))
            return true;
        bool sFirst = s->_serial < other->_serial;
        found.push_back(
            {PairKey(s, other), Ref<Collider>(sFirst ? s : other), Ref<Collider>(sFirst ? other : s)});
        return true;
    }

    // --- attachment ---

    static Rigidbody2D* NearestBody(const Collider* c) {
        for (const SceneObject* o = c->gameObject(); o; o = o->parent())
            if (auto* rb = o->GetComponent<Rigidbody2D>(); rb && rb->_body) return rb;
        return nullptr;
    }

    // The collider's shape in the frame of `rb`'s body (or of its own object).
    static Collider::ShapeDesc Describe(const Collider* c, const Rigidbody2D* rb) {
        const Transform& t = c->transform();
        Collider::ShapeDesc d = c->Describe(t.lossyScale());
        d.halfSize = {std::max(d.halfSize.x, MIN_EXTENT), std::max(d.halfSize.y, MIN_EXTENT)};
        if (rb) {
            const Transform& bt = rb->transform();
            Vector3 bp = bt.position();
            Vector3 cp = t.position();
            float br = bt.rotation() * math::DEG2RAD;
            float rel = t.rotation() * math::DEG2RAD - br;
            d.center = Rotate({cp.x - bp.x, cp.y - bp.y}, -br) + Rotate(d.center, rel);
            d.angle = rel;
        }
        return d;
    }

    static bool SameShape(const Collider::ShapeDesc& a, const Collider::ShapeDesc& b) {
        return a.circle == b.circle && Near(a.center.x, b.center.x) && Near(a.center.y, b.center.y) &&
               Near(a.angle, b.angle) && Near(a.halfSize.x, b.halfSize.x) && Near(a.halfSize.y, b.halfSize.y);
    }

    void Attach(Collider* c) {
        Rigidbody2D* rb = NearestBody(c);
        c->_receiverEpoch = ~0ull; // its body's object may be another one now
        ++attachments;
        Collider::ShapeDesc d = Describe(c, rb);
        b2Body* body;
        if (rb) {
            body = rb->_body;
        } else {
            const Transform& t = c->transform();
            Vector3 p = t.position();
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = {p.x, p.y};
            def.angle = t.rotation() * math::DEG2RAD;
            body = world.CreateBody(&def);
            c->_ownBody = body;
        }
        b2CircleShape circle;
        b2PolygonShape box;
        b2FixtureDef fd;
        if (d.circle) {
            circle.m_p = B2(d.center);
            circle.m_radius = d.halfSize.x;
            fd.shape = &circle;
        } else {
            box.SetAsBox(d.halfSize.x, d.halfSize.y, B2(d.center), d.angle);
            fd.shape = &box;
        }
        fd.density = 1;
        fd.friction = c->friction;
        fd.restitution = c->bounciness;
        fd.restitutionThreshold = owner->restitutionThreshold;
        fd.isSensor = c->isTrigger;
        fd.filter.categoryBits = c->categoryBits;
        fd.filter.maskBits = c->maskBits;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
        c->_fixture = body->CreateFixture(&fd);
        obstaclesDirty = true;
        c->_shape = d;
        c->_attached = rb;
        c->_syncedVersion = c->gameObject()->transformVersion();
        if (c->isTrigger) sensors.push_back(c);
        if (rb) {
            rb->_colliders.push_back(c);
            ApplyMass(rb);
            Carry(rb);
        }
    }

    void Detach(Collider* c) {
        if (!c->_fixture) return;
        DropOverlaps(c);
        if (c->_fixture->IsSensor()) std::erase(sensors, c);
        if (c->_ownBody) {
            world.DestroyBody(c->_ownBody);
            c->_ownBody = nullptr;
        } else if (Rigidbody2D* rb = c->_attached) {
            rb->_body->DestroyFixture(c->_fixture);
            std::erase(rb->_colliders, c);
            ApplyMass(rb);
            Carry(rb);
        }
        c->_fixture = nullptr;
        c->_attached = nullptr;
        obstaclesDirty = true;
    }

    // Ends our own sensor pairs of this collider (before Box2D takes them over or
    // the collider goes), so that exits always precede the next enter.
    void DropOverlaps(const Collider* c) {
        for (auto* list : {&overlaps, &sweptOverlaps}) {
            if (list->empty()) continue;
            std::erase_if(*list, [&](const Overlap& o) {
                if (o.a.GetUnchecked() != c && o.b.GetUnchecked() != c) return false;
                PushTrigger(Event::triggerExit, o);
                return true;
            });
        }
    }

    void PushTrigger(Event::Kind kind, const Overlap& o) {
        Event& e = events.emplace_back();
        e.kind = kind;
        e.a = o.a.Get();
        e.b = o.b.Get();
    }

    // Mass is the configured one whatever the colliders; the centre of mass and the
    // shape of the inertia come from the colliders (the last ones, when none is left).
    void ApplyMass(Rigidbody2D* rb) {
        b2Body* b = rb->_body;
        if (b->GetType() != b2_dynamicBody) return;
        b->ResetMassData();
        b2MassData md;
        b->GetMassData(&md);
        if (md.mass > 0) {
            float ic = md.I - md.mass * b2Dot(md.center, md.center);
            if (ic > 0) rb->_inertiaPerMass = ic / md.mass;
        } else {
            md.center.SetZero();
        }
        float m = rb->SimulatedMass();
        md.mass = m;
        md.I = m * rb->_inertiaPerMass + m * b2Dot(md.center, md.center);
        b->SetMassData(&md);
    }

    void Teleport(Rigidbody2D* rb) {
        b2Body* b = rb->_body;
        const Transform& t = rb->transform();
        Vector3 p = t.position();
        if (rb->_swept) {
            rb->_prevPos = rb->_currPos = {p.x, p.y};
            rb->_syncedVersion = rb->gameObject()->transformVersion();
            return;
        }
        b->SetTransform({p.x, p.y}, t.rotation() * math::DEG2RAD);
        if (b->GetType() != b2_staticBody) b->SetAwake(true);
        rb->_prevPos = rb->_currPos = {p.x, p.y};
        rb->_prevRot = rb->_currRot = b->GetAngle() * math::RAD2DEG;
        rb->_syncedVersion = rb->gameObject()->transformVersion();
    }

    void ApplyConfig(Rigidbody2D* rb) {
        b2Body* b = rb->_body;
        Rigidbody2D::Applied now{rb->bodyType,     rb->mass,          rb->linearDamping, rb->angularDamping,
                                 rb->gravityScale, rb->fixedRotation, rb->bullet,        rb->sweptCircle};
        if (now == rb->_applied) return;
        b2BodyType type = B2(now.bodyType);
        if (b->GetType() != type) {
            if (type == b2_dynamicBody)
                for (Collider* c : rb->_colliders)
                    DropOverlaps(c);
            b->SetType(type);
            obstaclesDirty = true;
        }
        b->SetLinearDamping(now.linearDamping);
        b->SetAngularDamping(now.angularDamping);
        b->SetGravityScale(now.gravityScale);
        b->SetBullet(now.bullet);
        if (b->IsFixedRotation() != now.fixedRotation) b->SetFixedRotation(now.fixedRotation);
        rb->_applied = now;
        ApplyMass(rb);
        Carry(rb);
    }

    // --- the swept-circle solver's bodies ---

    static bool WantsSolver(const Rigidbody2D* rb) {
        if (!rb->sweptCircle || !rb->_simulated || rb->_body->GetType() != b2_dynamicBody) return false;
        if (rb->_colliders.size() != 1) return false;
        const Collider* c = rb->_colliders[0];
        return c->_shape.circle && !c->isTrigger && Near(c->_shape.center.x, 0) &&
               Near(c->_shape.center.y, 0);
    }

    // Puts the body in the solver or in Box2D, enabled in Box2D exactly while it is
    // simulated there.
    void Carry(Rigidbody2D* rb) {
        b2Body* b = rb->_body;
        if (!b) return;
        const bool solver = WantsSolver(rb);
        if (solver && !rb->_swept) EnterSolver(rb);
        if (!solver && rb->_swept) LeaveSolver(rb);
        const bool enabled = rb->_simulated && !rb->_swept;
        if (b->IsEnabled() == enabled) return;
        if (!enabled)
            for (Collider* c : rb->_colliders)
                DropOverlaps(c);
        else if (rb->gameObject()->transformVersion() != rb->_syncedVersion)
            Teleport(rb);
        b->SetEnabled(enabled);
        obstaclesDirty = true;
    }

    void EnterSolver(Rigidbody2D* rb) {
        b2Body* b = rb->_body;
        Vector2 p = V2(b->GetPosition());
        if (rb->gameObject()->transformVersion() != rb->_syncedVersion)
            p = Vector2(rb->transform().position());
        rb->_prevPos = rb->_currPos = p;
        rb->_velocity = V2(b->GetLinearVelocity());
        rb->_syncedVersion = rb->gameObject()->transformVersion();
        rb->_swept = true;
        rb->_sweptIndex = static_cast<int>(swept.size());
        swept.push_back(rb);
    }

    void LeaveSolver(Rigidbody2D* rb) {
        for (Collider* c : rb->_colliders)
            DropOverlaps(c);
        Rigidbody2D* last = swept.back();
        swept[static_cast<size_t>(rb->_sweptIndex)] = last;
        last->_sweptIndex = rb->_sweptIndex;
        swept.pop_back();
        rb->_sweptIndex = -1;
        rb->_swept = false;
        b2Body* b = rb->_body;
        b->SetTransform(B2(rb->_currPos), b->GetAngle());
        b->SetLinearVelocity(B2(rb->_velocity));
    }

    // The solver's view of the world at the start of the step.
    void GatherSolverInput() {
        solver.obstacles.clear();
        solver.balls.clear();
        if (swept.empty()) return;
        if (obstaclesDirty) {
            obstaclesDirty = false;
            obstacleColliders.clear();
            for (Collider* c : colliders) {
                if (!c->_fixture) continue;
                const b2Body* body = c->_fixture->GetBody();
                if (body->IsEnabled() && body->GetType() != b2_dynamicBody) obstacleColliders.push_back(c);
            }
        }
        for (Collider* c : obstacleColliders) {
            b2Body* body = c->_fixture->GetBody();
            const b2Transform& xf = body->GetTransform();
            SweptObstacle& o = solver.obstacles.emplace_back();
            o.collider = c;
            o.circle = c->_shape.circle;
            o.sensor = c->isTrigger;
            o.center = V2(b2Mul(xf, B2(c->_shape.center)));
            // Most obstacles (walls, bricks) are not turned: cos 0 and sin 0 are exact.
            const float angle = body->GetAngle() + c->_shape.angle;
            o.axis = angle == 0 ? Vector2{1, 0} : Vector2{std::cos(angle), std::sin(angle)};
            o.half = c->_shape.halfSize;
            o.velocity = V2(body->GetLinearVelocity());
            o.restitution = c->bounciness;
            o.category = c->categoryBits;
            o.mask = c->maskBits;
        }
        for (Rigidbody2D* rb : swept) {
            Collider* c = rb->_colliders[0];
            // A bounce-once ball keeps its first meetings in the pair matrix.
            if (c->bounceOnce && c->_pairSlot < 0) c->_pairSlot = pairBits.Acquire();
            SweptBall& b = solver.balls.emplace_back();
            b.collider = c;
            b.bounceOnce = c->bounceOnce;
            b.pairSlot = c->_pairSlot;
            b.pairId = c->_ignored.empty() ? 0 : c->_serial;
            b.position = rb->_currPos;
            b.velocity = rb->_velocity;
            b.radius = c->_shape.halfSize.x;
            b.inverseMass = 1.0f / rb->SimulatedMass();
            b.restitution = c->bounciness;
            b.category = c->categoryBits;
            b.mask = c->maskBits;
        }
    }

    // The solver's contacts as events, after Box2D's: last step's exits, this step's
    // touches, then trigger enters and exits.
    void RecordSolverEvents() {
        exitsAt = events.size();
        touchesFrom = events.size();
        for (const SweptHit& h : solver.hits) {
            Collider* a = solver.balls[static_cast<size_t>(h.ball)].collider;
            Collider* b = h.obstacle >= 0 ? solver.obstacles[static_cast<size_t>(h.obstacle)].collider
                                          : solver.balls[static_cast<size_t>(h.otherBall)].collider;
            Event& e = events.emplace_back();
            e.kind = Event::collisionEnter;
            e.a = a;
            e.b = b;
            e.normal = -h.normal;
            e.pointCount = 1;
            e.points[0] = h.point;
            e.velocityA = h.velocity;
            e.velocityB = h.otherVelocity;
        }
        touchesTo = events.size();
        if (solver.sensorTouches.empty() && sweptOverlaps.empty()) return;
        // Trigger pairs, compared with the last step's by key.
        sweptFound.clear();
        passed.clear();
        for (const SweptSensorTouch& t : solver.sensorTouches) {
            Collider* ball = solver.balls[static_cast<size_t>(t.ball)].collider;
            Collider* sensor = solver.obstacles[static_cast<size_t>(t.sensor)].collider;
            const bool ballFirst = ball->_serial < sensor->_serial;
            passed.push_back(
                {PairKey(ball, sensor), ballFirst ? ball : sensor, ballFirst ? sensor : ball, t.inside});
        }
        std::sort(passed.begin(), passed.end(),
                  [](const PassedPair& x, const PassedPair& y) { return x.key < y.key; });
        size_t i = 0;
        for (const PassedPair& t : passed) {
            while (i < sweptOverlaps.size() && sweptOverlaps[i].key < t.key)
                PushTrigger(Event::triggerExit, sweptOverlaps[i++]);
            const bool was = i < sweptOverlaps.size() && sweptOverlaps[i].key == t.key;
            Overlap o{t.key, Ref<Collider>(t.a), Ref<Collider>(t.b)};
            if (was) ++i;
            if (!was) PushTrigger(Event::triggerEnter, o);
            if (t.inside)
                sweptFound.push_back(std::move(o));
            else
                PushTrigger(Event::triggerExit, o);
        }
        while (i < sweptOverlaps.size())
            PushTrigger(Event::triggerExit, sweptOverlaps[i++]);
        sweptOverlaps.swap(sweptFound);
    }

    void WriteBackSwept() {
        for (const auto& [i, j] : solver.onceMeetings)
            owner->SetIgnored(solver.balls[static_cast<size_t>(i)].collider,
                              solver.balls[static_cast<size_t>(j)].collider, true);
        for (size_t k = 0; k < swept.size(); ++k) {
            Rigidbody2D* rb = swept[k];
            const SweptBall& b = solver.balls[k];
            if (solver.metOnce[k]) ++b.collider->_meetings;
            rb->_prevPos = rb->_currPos;
            rb->_velocity = b.velocity;
            if (b.position == rb->_currPos) continue;
            rb->_currPos = b.position;
            Transform& t = rb->transform();
            t.SetPosition({b.position.x, b.position.y, t.position().z});
            rb->_syncedVersion = rb->gameObject()->transformVersion();
            for (Collider* c : rb->_colliders)
                c->_syncedVersion = c->gameObject()->transformVersion();
        }
    }

    // --- the step ---

    // Applies what changed since the last step; returns the sub-steps the step needs.
    int PreStep(float dt, int maxSubSteps) {
        float travel = 0, turn = 0;
        box2dIdle = true;
        for (Rigidbody2D* rb : bodies) {
            ApplyConfig(rb);
            b2Body* b = rb->_body;
            if (rb->_swept) {
                if (rb->gameObject()->transformVersion() != rb->_syncedVersion) Teleport(rb);
                rb->_velocity += rb->_pendingForce * (dt / rb->SimulatedMass());
                rb->_pendingForce = {};
                rb->_pendingTorque = 0;
                continue;
            }
            // A body that is not simulated (a ball waiting at the launch point) follows
            // its transform only when it is simulated again: moving it every frame
            // would make Box2D look for new pairs of it at every step.
            if (b->IsEnabled() && rb->gameObject()->transformVersion() != rb->_syncedVersion) Teleport(rb);
            if (b->GetType() == b2_staticBody || !b->IsEnabled()) {
                rb->_pendingForce = {};
                rb->_pendingTorque = 0;
                continue;
            }
            float dv = 0, dw = 0;
            if (rb->_pendingForce.x != 0 || rb->_pendingForce.y != 0 || rb->_pendingTorque != 0) {
                if (b->GetType() == b2_dynamicBody) {
                    b->ApplyForceToCenter(B2(rb->_pendingForce), true);
                    b->ApplyTorque(rb->_pendingTorque, true);
                    dv = rb->_pendingForce.Magnitude() / b->GetMass() * dt;
                    if (b->GetInertia() > 0) dw = std::fabs(rb->_pendingTorque) / b->GetInertia() * dt;
                }
                rb->_pendingForce = {};
                rb->_pendingTorque = 0;
            }
            travel = std::max(travel, (b->GetLinearVelocity().Length() + dv) * dt);
            turn = std::max(turn, (std::fabs(b->GetAngularVelocity()) + dw) * dt);
            if (b->GetType() == b2_dynamicBody || travel > 0 || turn > 0) box2dIdle = false;
        }
        for (Collider* c : colliders) {
            uint64_t v = c->gameObject()->transformVersion();
            if (v == c->_syncedVersion) continue;
            c->_syncedVersion = v;
            SyncCollider(c);
        }
        int n = static_cast<int>(
            std::max(std::ceil(travel / MAX_SUBSTEP_TRAVEL), std::ceil(turn / MAX_SUBSTEP_TURN)));
        return std::clamp(n, 1, std::max(1, maxSubSteps));
    }

    // The collider's object moved or was rescaled or re-parented.
    void SyncCollider(Collider* c) {
        if (!c->_fixture) return;
        Rigidbody2D* rb = NearestBody(c);
        if (rb != c->_attached || !SameShape(Describe(c, rb), c->_shape)) {
            Detach(c);
            Attach(c);
            return;
        }
        if (b2Body* own = c->_ownBody) {
            const Transform& t = c->transform();
            Vector3 p = t.position();
            float angle = t.rotation() * math::DEG2RAD;
            if (own->GetPosition() != b2Vec2(p.x, p.y) || own->GetAngle() != angle)
                own->SetTransform({p.x, p.y}, angle);
        }
    }

    void WriteBack() {
        WriteBackSwept();
        for (Rigidbody2D* rb : bodies) {
            if (rb->_swept) continue;
            b2Body* b = rb->_body;
            rb->_prevPos = rb->_currPos;
            rb->_prevRot = rb->_currRot;
            if (b->GetType() == b2_staticBody || !b->IsAwake()) continue;
            Vector2 p = V2(b->GetPosition());
            float rot = b->GetAngle() * math::RAD2DEG;
            if (p == rb->_currPos && rot == rb->_currRot) continue;
            Transform& t = rb->transform();
            if (rot != rb->_currRot) t.SetRotation(rot);
            if (p != rb->_currPos) t.SetPosition({p.x, p.y, t.position().z});
            rb->_currPos = p;
            rb->_currRot = rot;
            rb->_syncedVersion = rb->gameObject()->transformVersion();
            for (Collider* c : rb->_colliders)
                c->_syncedVersion = c->gameObject()->transformVersion();
        }
    }

    // Sensor pairs without a dynamic body: compared with the last step's pairs.
    void UpdateOverlaps() {
        if (sensors.empty() && overlaps.empty()) return;
        found.clear();
        for (Collider* s : sensors) {
            b2Body* bs = s->_fixture->GetBody();
            if (bs->GetType() == b2_dynamicBody || !bs->IsEnabled()) continue;
            querySensor = s;
            world.QueryAABB(this, s->_fixture->GetAABB(0));
        }
        querySensor = nullptr;
        std::sort(found.begin(), found.end(),
                  [](const Overlap& x, const Overlap& y) { return x.key < y.key; });
        found.erase(std::unique(found.begin(), found.end(),
                                [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
                    found.end());
        size_t i = 0, j = 0;
        while (i < overlaps.size() || j < found.size()) {
            if (j == found.size() || (i < overlaps.size() && overlaps[i].key < found[j].key)) {
                PushTrigger(Event::triggerExit, overlaps[i++]);
            } else if (i == overlaps.size() || found[j].key < overlaps[i].key) {
                PushTrigger(Event::triggerEnter, found[j++]);
            } else {
                ++i;
                ++j;
            }
        }
        overlaps.swap(found);
    }

    // --- dispatch (after the step; callbacks may change anything) ---

    // What a receiver of a collider's contacts depends on: the objects' hooks and the
    // body the collider is attached to.
    uint64_t ReceiversStamp() const { return SceneObject::contactHooksEpoch() + attachments; }

    void Dispatch() {
        batch.swap(events);
        exiting.swap(lastTouches);
        lastTouches.clear();
        exitingStamp = lastTouchesStamp;
        exitingMarked = lastTouchesMarked;
        const size_t from = touchesFrom, to = touchesTo;
        touchesFrom = touchesTo = 0;
        lastTouchesStamp = ReceiversStamp();
        lastTouchesMarked = true;
        for (size_t i = 0; i < batch.size(); ++i) {
            if (i == exitsAt) DeliverExits();
            const Event& e = batch[i];
            Deliver(e, e.a, e.b, true);
            Deliver(e, e.b, e.a, false);
            if (i >= from && i < to && e.a && e.b)
                lastTouches.push_back({e.a, e.b,
                                       !WantsHook(e.a, Component::collisionExitHook) &&
                                           !WantsHook(e.b, Component::collisionExitHook)});
            if (!gone.empty()) ForgetGone(i + 1);
        }
        if (exitsAt >= batch.size()) DeliverExits();
        exitsAt = 0;
        // A receiver that appeared during the dispatch may want exits marked quiet.
        if (ReceiversStamp() != lastTouchesStamp) lastTouchesMarked = false;
        batch.clear();
    }

    void DeliverExits() {
        for (size_t i = 0; i < exiting.size(); ++i) {
            const Touch t = exiting[i];
            if (!t.a) continue;
            // Read anew: an exit's callback may have added a receiver for the next ones.
            if (t.quiet && exitingMarked && exitingStamp == ReceiversStamp()) continue;
            Event e;
            e.kind = Event::collisionExit;
            e.a = t.a;
            e.b = t.b;
            Deliver(e, t.a, t.b, true);
            Deliver(e, t.b, t.a, false);
            if (!gone.empty()) ForgetGone(0);
        }
        exiting.clear();
    }

    // Pending contacts lose the colliders whose memory went (in `gone`); events from
    // `batchFrom` on, while a dispatch runs. Nothing has been made at their addresses
    // since that could be among the contacts: new colliders have none until a step.
    void ForgetGone(size_t batchFrom) {
        std::sort(gone.begin(), gone.end());
        auto isGone = [&](const Collider* c) { return c && std::binary_search(gone.begin(), gone.end(), c); };
        for (auto* list : {&events, &batch})
            for (size_t i = list == &batch ? batchFrom : 0; i < list->size(); ++i) {
                Event& e = (*list)[i];
                if (isGone(e.a) || isGone(e.b)) e.a = e.b = nullptr;
            }
        std::erase_if(lastTouches, [&](const Touch& t) { return isGone(t.a) || isGone(t.b); });
        for (Touch& t : exiting) // while their exits are delivered, in place
            if (isGone(t.a) || isGone(t.b)) t.a = t.b = nullptr;
        gone.clear();
    }

    void Forget(const Collider* c) {
        if (!events.empty() || !batch.empty() || !lastTouches.empty() || !exiting.empty()) gone.push_back(c);
    }

    void Deliver(const Event& e, Collider* self, Collider* other, bool selfIsA) {
        if (!self || !other || self->isDestroyed() || other->isDestroyed()) return; // destroyed
        if (e.enter() && (!self->_fixture || !other->_fixture)) return;             // disabled meanwhile
        const uint8_t hook = HookOf(e.kind);
        if (!WantsHook(self, hook)) return;
        if (e.trigger()) {
            bool enter = e.enter();
            ForReceivers(self, hook, [&](Component* c) {
                if (enter)
                    c->OnTrigger(*other);
                else
                    c->OnTriggerExit(*other);
            });
            return;
        }
        Collision& col = scratch;
        col.collider = self;
        col.otherCollider = other;
        col.rigidbody = other->_attached;
        col.gameObject = other->gameObject();
        col.relativeVelocity = selfIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        col.contacts.clear();
        Vector2 n = selfIsA ? -e.normal : e.normal;
        for (int i = 0; i < e.pointCount; ++i)
            col.contacts.push_back({e.points[i], n});
        bool enter = e.enter();
        ForReceivers(self, hook, [&](Component* c) {
            if (enter)
                c->OnCollision(col);
            else
                c->OnCollisionExit(col);
        });
    }

    static uint8_t HookOf(Event::Kind kind) {
        switch (kind) {
        case Event::collisionEnter:
            return Component::collisionHook;
        case Event::collisionExit:
            return Component::collisionExitHook;
        case Event::triggerEnter:
            return Component::triggerHook;
        case Event::triggerExit:
            return Component::triggerExitHook;
        }
        return Component::allContactHooks;
    }

    // Whether a receiver of the collider's contacts overrides the hook: most contacts
    // (a ball's exits, a ball's collider object) have none to call.
    static bool WantsHook(Collider* self, uint8_t hook) {
        if (self->_receiverEpoch != SceneObject::contactHooksEpoch()) {
            const Rigidbody2D* rb = self->_attached;
            self->_ownHooks = self->gameObject()->contactHooks();
            self->_receiverHooks = self->_ownHooks | (rb ? rb->gameObject()->contactHooks() : uint8_t{0});
            self->_receiverEpoch = SceneObject::contactHooksEpoch();
        }
        return self->_receiverHooks & hook;
    }

    // After WantsHook (which brought the collider's hooks up to date).
    template <class F> static void ForReceivers(Collider* self, uint8_t hook, F&& f) {
        SceneObject* own = self->gameObject();
        Rigidbody2D* rb = self->_attached;
        SceneObject* bodyObject = rb ? rb->gameObject() : nullptr;
        if (self->_ownHooks & hook) CallAll(own, hook, f);
        // Read anew: the callbacks above may have added a component there.
        if (bodyObject && bodyObject != own) CallAll(bodyObject, hook, f);
    }

    template <class F> static void CallAll(SceneObject* o, uint8_t hook, F& f) {
        if (!(o->contactHooks() & hook)) return;
        // Only those that receive contacts at all: the others are not read.
        const auto& receivers = o->contactReceivers();
        size_t n = receivers.size();
        for (size_t i = 0; i < n && i < receivers.size(); ++i)
            if (Component* c = receivers[i]; (c->contactHooks() & hook) && c->isActiveAndEnabled()) f(c);
    }
};

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>(this)) {
    g_world = this;
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world keep no pointer into it.
    for (Rigidbody2D* rb : _impl->bodies) {
        rb->_body = nullptr;
        rb->_index = -1;
        rb->_swept = false;
        rb->_sweptIndex = -1;
        rb->_colliders.clear();
    }
    for (Collider* c : _impl->colliders) {
        c->_fixture = nullptr;
        c->_ownBody = nullptr;
        c->_attached = nullptr;
        c->_registered = false;
        c->_index = -1;
        c->_pairSlot = -1;
    }
    _impl->world.SetContactListener(nullptr);
    if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    return g_world;
}

b2World* PhysicsWorld::world() const {
    return &_impl->world;
}
int PhysicsWorld::bodyCount() const {
    return _impl->world.GetBodyCount();
}

void PhysicsWorld::SetIterations(int velocity, int position) {
    _velocityIterations = std::max(1, velocity);
    _positionIterations = std::max(1, position);
}

void PhysicsWorld::SetGravity(Vector2 g) {
    _impl->world.SetGravity(B2(g));
}
Vector2 PhysicsWorld::gravity() const {
    return V2(_impl->world.GetGravity());
}

void PhysicsWorld::Step(float dt) {
    if (_stepping) {
        LogError("PhysicsWorld::Step: called during a step; refused");
        return;
    }
    if (!(dt > 0)) return;
    _stepping = true;
    using Clock = std::chrono::steady_clock;
    const bool timed = measureStepTime;
    const Clock::time_point started = timed ? Clock::now() : Clock::time_point{};
    Impl& w = *_impl;
    if (!w.gone.empty()) w.ForgetGone(0);
    int n = w.PreStep(dt, maxSubSteps);
    _lastSubSteps = n;
    // The solver sees static and kinematic bodies where they are at the start of the
    // step, as Box2D's continuous collision does.
    w.GatherSolverInput();
    w.solver.Step(dt, w);
    float h = dt / static_cast<float>(n);
    // An idle Box2D side (no enabled dynamic body, nothing moving) got no force to clear.
    if (!w.box2dIdle) {
        for (int i = 0; i < n; ++i)
            w.world.Step(h, _velocityIterations, _positionIterations);
        w.world.ClearForces();
    }
    w.RecordSolverEvents();
    w.WriteBack();
    w.UpdateOverlaps();
    if (timed) {
        const Clock::time_point delivering = Clock::now();
        w.Dispatch();
        const Clock::time_point done = Clock::now();
        _lastStepMs = std::chrono::duration<double, std::milli>(done - started).count();
        _lastDeliveryMs = std::chrono::duration<double, std::milli>(done - delivering).count();
    } else {
        w.Dispatch();
    }
    _stepping = false;
}

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
    Impl& w = *_impl;
    if (rb->_body) return;
    if (w.world.IsLocked()) {
        LogError("Rigidbody2D: a body cannot be made during the physics step");
        return;
    }
    const Transform& t = rb->transform();
    Vector3 p = t.position();
    b2BodyDef def;
    def.type = B2(rb->bodyType);
    def.position = {p.x, p.y};
    def.angle = t.rotation() * math::DEG2RAD;
    def.linearVelocity = B2(rb->_velocity);
    def.angularVelocity = rb->_angularVelocity;
    def.linearDamping = rb->linearDamping;
    def.angularDamping = rb->angularDamping;
    def.gravityScale = rb->gravityScale;
    def.fixedRotation = rb->fixedRotation;
    def.bullet = rb->bullet;
    def.enabled = rb->_simulated;
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    rb->_body = w.world.CreateBody(&def);
    rb->_applied = {rb->bodyType,     rb->mass,          rb->linearDamping, rb->angularDamping,
                    rb->gravityScale, rb->fixedRotation, rb->bullet};
    rb->_prevPos = rb->_currPos = {p.x, p.y};
    rb->_prevRot = rb->_currRot = rb->_body->GetAngle() * math::RAD2DEG;
    rb->_syncedVersion = rb->gameObject()->transformVersion();
    rb->_index = static_cast<int>(w.bodies.size());
    w.bodies.push_back(rb);
    w.ApplyMass(rb);
    w.Carry(rb);
    // Colliders of this object and of descendants without a nearer body move here.
    auto adopt = [&](auto& self, SceneObject* o, bool root) -> void {
        if (!root)
            if (auto* other = o->GetComponent<Rigidbody2D>(); other && other->_body) return;
        const auto& comps = o->components();
        for (size_t i = 0; i < comps.size(); ++i)
            if (auto* c = comps[i]->As<Collider>(); c && c->_registered && c->_attached != rb) {
                w.Detach(c);
                w.Attach(c);
            }
        for (SceneObject* ch : o->children())
            self(self, ch, false);
    };
    adopt(adopt, rb->gameObject(), true);
}

void PhysicsWorld::RemoveBody(Rigidbody2D* rb) {
    Impl& w = *_impl;
    if (!rb->_body) return;
    if (rb->_swept) w.LeaveSolver(rb);
    auto attached = rb->_colliders;
    for (Collider* c : attached)
        w.Detach(c);
    rb->_velocity = V2(rb->_body->GetLinearVelocity());
    rb->_angularVelocity = rb->_body->GetAngularVelocity();
    w.world.DestroyBody(rb->_body);
    rb->_body = nullptr;
    rb->_colliders.clear();
    if (rb->_index >= 0) {
        Rigidbody2D* last = w.bodies.back();
        w.bodies[rb->_index] = last;
        last->_index = rb->_index;
        w.bodies.pop_back();
        rb->_index = -1;
    }
    // The colliders stay, on the next body up or as static colliders.
    for (Collider* c : attached)
        if (c->_registered && Staying(c)) w.Attach(c);
}

void PhysicsWorld::AddCollider(Collider* c) {
    Impl& w = *_impl;
    if (c->_registered) return;
    if (w.world.IsLocked()) {
        LogError("Collider: a collider cannot be made during the physics step");
        return;
    }
    c->_registered = true;
    c->_index = static_cast<int>(w.colliders.size());
    w.colliders.push_back(c);
    w.obstaclesDirty = true;
    w.Attach(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    Impl& w = *_impl;
    if (!c->_registered) return;
    w.Detach(c);
    // The partners keep this serial in their lists; it is never given out again.
    for (uint64_t partner : c->_ignored)
        w.ignoredPairs.erase(Impl::PairKey(c->_serial, partner));
    c->_ignored.clear();
    w.pairBits.Release(c->_pairSlot);
    c->_pairSlot = -1;
    Collider* last = w.colliders.back();
    w.colliders[c->_index] = last;
    last->_index = c->_index;
    w.colliders.pop_back();
    w.obstaclesDirty = true;
    c->_index = -1;
    c->_registered = false;
}

void PhysicsWorld::ForgetCollider(const Collider* c) {
    _impl->Forget(c);
}

void PhysicsWorld::RebuildCollider(Collider* c) {
    if (!c->_registered) return;
    _impl->Detach(c);
    _impl->Attach(c);
}

void PhysicsWorld::ApplyConfig(Rigidbody2D* rb) {
    if (rb->_body) _impl->ApplyConfig(rb);
}

void PhysicsWorld::SetSimulated(Rigidbody2D* rb) {
    if (rb->_body) _impl->Carry(rb);
}

void PhysicsWorld::Teleport(Rigidbody2D* rb) {
    if (rb->_body) _impl->Teleport(rb);
}

bool PhysicsWorld::IsIgnored(const Collider* a, const Collider* b) const {
    return a && b && a->_registered && b->_registered && _impl->Ignored(a, b);
}

void PhysicsWorld::SetIgnored(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    if (!a->_registered || !b->_registered) {
        LogWarning("Physics2D.IgnoreCollision: both colliders must be enabled on active objects");
        return;
    }
    Impl& w = *_impl;
    const uint64_t key = Impl::PairKey(a, b);
    // Both balls of a pair ask for it in the same step: the second finds it set.
    if (ignore) {
        if (a->_pairSlot < 0) a->_pairSlot = w.pairBits.Acquire();
        if (b->_pairSlot < 0) b->_pairSlot = w.pairBits.Acquire();
        if (a->_pairSlot >= 0 && b->_pairSlot >= 0) {
            if (!w.pairBits.Set(a->_pairSlot, b->_pairSlot)) return;
        } else {
            if (!w.ignoredPairs.insert(key)) return;
            a->_ignored.push_back(b->_serial);
            b->_ignored.push_back(a->_serial);
        }
    } else {
        // A pair kept by key while a slot was missing may have both slots since.
        const bool bit =
            a->_pairSlot >= 0 && b->_pairSlot >= 0 && w.pairBits.Clear(a->_pairSlot, b->_pairSlot);
        const bool keyed = !a->_ignored.empty() && !b->_ignored.empty() && w.ignoredPairs.erase(key);
        if (!bit && !keyed) return;
    }
    if (!a->_fixture || !b->_fixture) return;
    if (ignore) {
        // A body carried by the solver is disabled in Box2D: it has no contact there.
        if ((a->_attached && a->_attached->_swept) || (b->_attached && b->_attached->_swept)) return;
        // Only this pair's contact (if Box2D has one) is filtered again, at the next
        // step: it ends with an exit. Refilter() would re-query both proxies against
        // everything around them.
        b2Body* bodyB = b->_fixture->GetBody();
        for (b2ContactEdge* e = a->_fixture->GetBody()->GetContactList(); e; e = e->next) {
            if (e->other != bodyB) continue;
            b2Contact* contact = e->contact;
            if ((contact->GetFixtureA() == a->_fixture && contact->GetFixtureB() == b->_fixture) ||
                (contact->GetFixtureA() == b->_fixture && contact->GetFixtureB() == a->_fixture))
                (contact->*FlagForFiltering)();
        }
    } else {
        // The pair has no contact any more: the broad phase must look for it again.
        a->_fixture->Refilter();
    }
}

// ---- queries ---------------------------------------------------------------------------

std::optional<CircleCastHit> PhysicsWorld::CircleCast(Vector2 origin, float radius, Vector2 direction,
                                                      float distance, const Collider* as) const {
    const float length = direction.Magnitude();
    if (_stepping || !(length > 0) || !(distance > 0) || !(radius > 0) || !std::isfinite(distance))
        return std::nullopt;
    const Vector2 dir = direction * (1.0f / length);
    // A solver of its own: the world's solver keeps its buffers and grid for the step.
    static SweptCircleSolver cast;
    cast.obstacles.clear();
    cast.balls.clear();
    for (Collider* c : _impl->colliders) {
        if (!c->_fixture || c->isTrigger) continue;
        b2Body* body = c->_fixture->GetBody();
        if (!body->IsEnabled() || body->GetType() == b2_dynamicBody) continue;
        const b2Transform& xf = body->GetTransform();
        SweptObstacle& o = cast.obstacles.emplace_back();
        o.collider = c;
        o.circle = c->_shape.circle;
        o.center = V2(b2Mul(xf, B2(c->_shape.center)));
        const float angle = body->GetAngle() + c->_shape.angle;
        o.axis = {std::cos(angle), std::sin(angle)};
        o.half = c->_shape.halfSize;
        o.category = c->categoryBits;
        o.mask = c->maskBits;
    }
    SweptBall& b = cast.balls.emplace_back();
    b.position = origin;
    b.velocity = dir * distance; // over a step of one second
    b.radius = radius;
    b.restitution = 1;
    if (as) {
        b.category = as->categoryBits;
        b.mask = as->maskBits;
    }
    // The world's ignored pairs for the cast circle standing in for `as` (none without it).
    struct CastFilter final : SweptCircleSolver::PairFilter {
        const PhysicsWorld& world;
        const Collider* as;
        mutable PairBits none; // one circle: it meets no other
        CastFilter(const PhysicsWorld& w, const Collider* c) : world(w), as(c) {}
        bool Ignored(const Collider*, const Collider* other) const override {
            return as && other && world.IsIgnored(as, other);
        }
        const PairBits& Slots() const override { return none; }
        PairBits& MutableSlots() const override { return none; }
        bool IgnoredIds(uint64_t, uint64_t) const override { return false; }
    };
    cast.Step(1.0f, CastFilter(*this, as));
    for (const SweptHit& h : cast.hits) {
        if (h.obstacle < 0) continue;
        CircleCastHit hit;
        hit.collider = cast.obstacles[static_cast<size_t>(h.obstacle)].collider;
        hit.point = h.point;
        hit.normal = h.normal;
        hit.centroid = h.point + h.normal * radius;
        hit.distance = (hit.centroid - origin).Magnitude();
        return hit;
    }
    return std::nullopt;
}

} // namespace engine
