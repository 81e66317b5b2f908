#pragma once
// Position, rotation about z (degrees) and scale of a scene object, relative to its
// parent. World accessors compose the parent chain (translation, rotation, scale).
#include "engine/Math.h"

#include <string_view>

namespace engine {

class SceneObject;

class Transform {
  public:
    explicit Transform(SceneObject* owner) : _owner(owner) {}

    SceneObject* gameObject() const { return _owner; }

    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p);
    // Local rotation about z in degrees.
    float localRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees);
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 world);
    // World rotation about z in degrees.
    float rotation() const;
    void SetRotation(float degrees);
    Vector3 lossyScale() const;
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    // Unit vector of the local x axis in world space (Unity's `right`).
    Vector2 right() const;
    // Unit vector of the local y axis in world space.
    Vector2 up() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Transform* parent() const;
    // Re-parents the object; keeps the world pose when worldPositionStays.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // Direct child by name, or nullptr.
    Transform* Find(std::string_view name) const;

  private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* _owner;
    Vector3 _localPosition{};
    float _localRotation = 0;
    Vector3 _localScale{1, 1, 1};
};

} // namespace engine
