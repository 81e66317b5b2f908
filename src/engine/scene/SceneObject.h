#pragma once
// A named node of the scene: transform, active flag, parent/children, components.
// Created, cloned and destroyed through the Scene; never deleted directly.
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;

class SceneObject {
  public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    // A number no other object of the process has (clones and reloads included).
    int instanceId() const { return _instanceId; }
    Transform transform{this};

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // Activating runs OnCreate (first time) and OnEnable; deactivating runs OnDisable
    // and stops the tasks of the object's components and its children's.
    void SetActive(bool active);
    bool isTemplate() const { return _isTemplate; }
    bool isPersistent() const;
    bool isDestroyQueued() const { return _destroyQueued; }
    const LifeTokenPtr& lifeToken() const { return _token; }
    Scene* scene() const { return _scene; }

    SceneObject* parent() const { return _parent; }
    const std::vector<SceneObject*>& children() const { return _children; }
    // Root of this object's tree.
    SceneObject* root();

    // Adds a component; runs OnCreate/OnEnable at once when the object is active.
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T> T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = c->template As<T>(); t && !c->isDestroyed()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = c->template As<T>(); t && !c->isDestroyed()) out.push_back(t);
        return out;
    }
    // Depth first, this object included.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy && !_isTemplate) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : _children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy && !_isTemplate) return;
        for (auto* t : GetComponents<T>())
            out.push_back(t);
        for (auto* ch : _children)
            ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    // The contact callbacks some component here overrides (Component::ContactHook
    // bits; components removed since may still count).
    uint8_t contactHooks() const { return _contactHooks; }
    // The components here that override a contact callback, in component order
    // (destroyed ones stay until the frame's destruction point, and read so).
    const std::vector<Component*>& contactReceivers() const { return _contactReceivers; }
    // Counts the times some object's contactHooks() grew: what was worked out from
    // them holds while it stays the same.
    static uint64_t contactHooksEpoch() { return s_contactHooksEpoch; }

    // Changes with every change of this object's transform or an ancestor's (or of
    // their parents): the newest stamp along the parent chain. A change stamps only
    // the object changed, with a number higher than any given before, so moving an
    // object costs the same whatever its subtree.
    uint64_t transformVersion() const {
        uint64_t v = _transformStamp;
        for (const SceneObject* p = _parent; p; p = p->_parent)
            v = p->_transformStamp > v ? p->_transformStamp : v;
        return v;
    }

  private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    SceneObject(Scene* scene, std::string name);
    void Attach(std::unique_ptr<Component> c);
    // Makes this object the component's owner and appends it.
    void Adopt(std::unique_ptr<Component> c);
    void RefreshActive();
    void ActivateComponents();
    void DeactivateComponents();
    void TouchTransform();

    Scene* _scene;
    std::string _name;
    int _instanceId;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _isTemplate = false;
    bool _persistent = false;
    bool _destroyQueued = false;
    bool _held = false; // created inside an activation hold: activates when the hold ends
    // Where Scene::Recycle moves it at the destruction point, and that object's token.
    SceneObject* _recyclePool = nullptr;
    LifeTokenPtr _recyclePoolToken;
    LifeTokenPtr _token = std::make_shared<LifeToken>();
    SceneObject* _parent = nullptr;
    std::vector<SceneObject*> _children;
    std::vector<std::unique_ptr<Component>> _components;
    uint64_t _transformStamp = 0;
    static inline uint64_t s_transformClock = 0;
    uint8_t _contactHooks = 0;
    std::vector<Component*> _contactReceivers;
    static inline uint64_t s_contactHooksEpoch = 0;
};

template <class T> T* Component::GetComponent() const {
    return _object ? _object->GetComponent<T>() : nullptr;
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return _object ? _object->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T> T* Component::GetComponentInParent() const {
    return _object ? _object->GetComponentInParent<T>() : nullptr;
}

} // namespace engine
