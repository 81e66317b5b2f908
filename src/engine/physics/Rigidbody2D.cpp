/*
 * Lets game code read and change a body's motion whether or not the physics world currently holds
 * a Box2D body for it. Setters record the value in the component and pass it on to the body or the
 * running world if there is one. Getters choose between the Box2D body, the component's own fields
 * (swept bodies) and the transform. Enabling adds the component to the world; disabling,
 * destroying and recycling remove it.
 */
#include "engine/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

#include <box2d/box2d.h>

namespace engine {

// Copies configuration only: the body, velocities and pending forces are not taken over from the
// source.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : ComponentT<Rigidbody2D>(o), bodyType(o.bodyType), mass(o.mass), linearDamping(o.linearDamping),
      angularDamping(o.angularDamping), gravityScale(o.gravityScale), fixedRotation(o.fixedRotation),
      bullet(o.bullet), interpolate(o.interpolate), sweptCircle(o.sweptCircle), _simulated(o._simulated) {}

Vector2 Rigidbody2D::velocity() const {
    // With a live, non-swept body Box2D holds the current value, and _velocity may be out of date.
    if (!_body || _swept) return _velocity;
    b2Vec2 v = _body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    _velocity = v;
    if (_body && !_swept) _body->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    // Stored and simulated in radians per second; only the interface uses degrees.
    return (_body ? _body->GetAngularVelocity() : _angularVelocity) * math::RAD2DEG;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    _angularVelocity = degreesPerSecond * math::DEG2RAD;
    if (_body) _body->SetAngularVelocity(_angularVelocity);
}

void Rigidbody2D::AddForce(Vector2 force) {
    // Forces add up here until a world step applies them, whereas AddImpulse changes the velocity
    // at once.
    _pendingForce += force;
}

void Rigidbody2D::AddImpulse(Vector2 impulse) {
    // Without a body, only a dynamic type with positive mass reacts, which also avoids dividing by
    // zero: impulse 6 on mass 2 adds 3 to the velocity.
    if (_swept)
        _velocity += impulse / SimulatedMass();
    else if (_body)
        _body->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
    else if (bodyType == BodyType::dynamicBody && mass > 0)
        _velocity += impulse / mass;
}

void Rigidbody2D::AddTorque(float torque) {
    _pendingTorque += torque;
}

Vector2 Rigidbody2D::position() const {
    if (_swept) return _currPos;
    if (!_body || !_body->IsEnabled()) return Vector2(transform().position());
    b2Vec2 p = _body->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    return _body && _body->IsEnabled() && !_swept ? _body->GetAngle() * math::RAD2DEG
                                                  : transform().rotation();
}

void Rigidbody2D::MovePosition(Vector2 p) {
    Transform& t = transform();
    // Keeps z, since physics only moves x and y.
    t.SetPosition({p.x, p.y, t.position().z});
    if (auto* w = PhysicsWorld::Current()) w->Teleport(this);
}

void Rigidbody2D::SetBodyType(BodyType type) {
    bodyType = type;
    if (auto* w = PhysicsWorld::Current()) w->ApplyConfig(this);
}

void Rigidbody2D::SetMass(float kilograms) {
    mass = kilograms;
    if (auto* w = PhysicsWorld::Current()) w->ApplyConfig(this);
}

void Rigidbody2D::SetSimulated(bool on) {
    _simulated = on;
    if (auto* w = PhysicsWorld::Current()) w->SetSimulated(this);
}

Vector2 Rigidbody2D::drawPosition(float alpha) const {
    // A swept body keeps its step poses even while its Box2D body is disabled.
    if (!_body || (!_body->IsEnabled() && !_swept)) return Vector2(transform().position());
    // Blends the last two poses: from x = 2 to x = 4, alpha 0.25 draws at 2.5.
    return interpolate ? Vector2::Lerp(_prevPos, _currPos, alpha) : _currPos;
}

float Rigidbody2D::drawRotation(float alpha) const {
    if (!_body || !_body->IsEnabled() || _swept) return transform().rotation();
    return interpolate ? math::Lerp(_prevRot, _currRot, alpha) : _currRot;
}

void Rigidbody2D::OnEnable() {
    if (auto* w = PhysicsWorld::Current())
        w->AddBody(this);
    else
        LogError("Rigidbody2D on '" + name() + "': no physics world is running");
}

void Rigidbody2D::OnDisable() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

void Rigidbody2D::OnDestroy() {
    OnDisable();
}

void Rigidbody2D::OnRecycle() {
    OnDisable();
    _velocity = {};
    _angularVelocity = 0;
    _pendingForce = {};
    _pendingTorque = 0;
}

void Rigidbody2D::ResetConfiguration(const Rigidbody2D& from) {
    // Does nothing while a body exists, so call it after OnDisable or OnRecycle has removed the
    // body.
    if (_body) return;
    bodyType = from.bodyType;
    mass = from.mass;
    linearDamping = from.linearDamping;
    angularDamping = from.angularDamping;
    gravityScale = from.gravityScale;
    fixedRotation = from.fixedRotation;
    bullet = from.bullet;
    interpolate = from.interpolate;
    sweptCircle = from.sweptCircle;
    _simulated = from._simulated;
    _inertiaPerMass = 1.0f / 6.0f; // as a new copy starts (the world works it out)
}

} // namespace engine
