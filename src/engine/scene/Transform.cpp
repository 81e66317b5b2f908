/*
 * Stores a local pose per object and works out world values on demand by recursing through the
 * parents, with no cached result. World setters convert their argument into the parent's space and
 * then go through the local setters, which report each change to the owner through TouchTransform.
 * SetParent also edits the parent and child links kept in SceneObject, which the other methods
 * here read.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/SceneObject.h"

#include <cmath>

namespace engine {

namespace {
// math::Rotate without the cos and sin calls when the angle is zero (almost every
// object here is not turned): cos 0 is 1 and sin ±0 is ±0, so the result is the same
// to the bit, signed zeros included.
Vector2 Rotate(Vector2 v, float degrees) {
    const float r = degrees * math::DEG2RAD;
    if (r == 0) return {v.x * 1.0f - v.y * r, v.x * r + v.y * 1.0f};
    return math::Rotate(v, degrees);
}
} // namespace

void Transform::SetLocalPosition(Vector3 p) {
    _localPosition = p;
    _owner->TouchTransform();
}

void Transform::SetLocalRotation(float degrees) {
    _localRotation = degrees;
    _owner->TouchTransform();
}

void Transform::SetLocalScale(Vector3 s) {
    _localScale = s;
    _owner->TouchTransform();
}

Transform* Transform::parent() const {
    return _owner->parent() ? &_owner->parent()->transform : nullptr;
}

Vector3 Transform::position() const {
    Transform* p = parent();
    if (!p) return _localPosition;
    return p->TransformPoint(_localPosition);
}

// Scales, then rotates, then translates. With scale 2, rotation 90 and position (5, 0), local (1,
// 0) becomes (2, 0), then (0, 2), then (5, 2).
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 s = lossyScale();
    Vector2 scaled{local.x * s.x, local.y * s.y};
    Vector2 r = Rotate(scaled, rotation());
    Vector3 base = position();
    return {base.x + r.x, base.y + r.y, base.z + local.z * s.z};
}

// Undoes TransformPoint's steps in reverse order.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 base = position();
    Vector2 d = Rotate(Vector2{world.x - base.x, world.y - base.y}, -rotation());
    Vector3 s = lossyScale();
    // An axis with almost zero scale has no inverse, so it gives 0 instead of infinity or NaN.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.0f; };
    return {div(d.x, s.x), div(d.y, s.y), div(world.z - base.z, s.z)};
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

float Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() + _localRotation : _localRotation;
}

// World 90 under a parent at 30 stores 60. Angles are not wrapped to a single turn.
void Transform::SetRotation(float degrees) {
    Transform* p = parent();
    SetLocalRotation(p ? degrees - p->rotation() : degrees);
}

// Multiplies axis by axis and ignores the rotations between levels.
Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    if (!p) return _localScale;
    Vector3 ps = p->lossyScale();
    return {ps.x * _localScale.x, ps.y * _localScale.y, ps.z * _localScale.z};
}

Vector2 Transform::right() const {
    return Rotate({1, 0}, rotation());
}
Vector2 Transform::up() const {
    return Rotate({0, 1}, rotation());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* np = newParent ? newParent->gameObject() : nullptr;
    if (np == _owner->_parent) return;
    for (SceneObject* a = np; a; a = a->_parent)
        if (a == _owner) return; // would make a cycle
    // Must be read before the links change, since these accessors walk the parent chain.
    Vector3 wp = position();
    float wr = rotation();
    Vector3 ws = lossyScale();
    if (auto* old = _owner->_parent) std::erase(old->_children, _owner);
    _owner->_parent = np;
    if (np) np->_children.push_back(_owner);
    if (worldPositionStays) {
        if (newParent) {
            Vector3 ps = newParent->lossyScale();
            auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.0f; };
            // World scale 2 under a parent of scale 4 becomes local 0.5.
            _localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        } else {
            _localScale = ws;
        }
        SetRotation(wr);
        SetPosition(wp);
    }
    // Needed even when the local pose is kept: the world pose still changes with the parent, and
    // no setter has run.
    _owner->TouchTransform();
    _owner->RefreshActive();
}

int Transform::childCount() const {
    return static_cast<int>(_owner->children().size());
}

Transform* Transform::GetChild(int index) const {
    auto& ch = _owner->children();
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return &ch[static_cast<size_t>(index)]->transform;
}

// With duplicate names, the earliest in child order wins.
Transform* Transform::Find(std::string_view name) const {
    for (auto* c : _owner->children())
        if (c->name() == name) return &c->transform;
    return nullptr;
}

} // namespace engine
