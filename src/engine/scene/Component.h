#pragma once
// Base of every component. Hooks are called by the engine on the main thread at the
// moments DESIGN.md's frame contract names; none of them is called for a component
// of a template, an inactive object or (except OnCreate/OnDestroy) a disabled one.
#include "engine/scene/Ref.h"
#include "engine/tasks/Task.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;

// Old→new object and component pointers of one Clone call, so that components can
// point their references into the copy.
class CloneMap {
  public:
    template <class T> Ref<T> Map(const Ref<T>& r) const;
    void* Find(const void* old) const {
        auto it = _map.find(old);
        return it == _map.end() ? nullptr : it->second;
    }
    void Add(const void* old, void* copy) { _map[old] = copy; }

  private:
    std::unordered_map<const void*, void*> _map;
};

class Component {
  public:
    Component() : _token(std::make_shared<LifeToken>()) {}
    // Copies the configuration (the enabled flag); never the owner, tasks or state.
    Component(const Component& other) : _enabled(other._enabled), _token(std::make_shared<LifeToken>()) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject* gameObject() const { return _object; }
    Transform& transform() const;
    const std::string& name() const;
    bool enabled() const { return _enabled; }
    // Enabling/disabling calls OnEnable/OnDisable when the object is active.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // True from the deferred destruction on (and for a component whose object went).
    bool isDestroyed() const { return !_token->alive; }
    const LifeTokenPtr& lifeToken() const { return _token; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Starts a task owned by this component; returns 0 when the object is inactive
    // (the task is then not run) or the task finished at once.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle handle);
    void StopAllTasks();
    bool IsTaskRunning(TaskHandle handle) const;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Contact callbacks, dispatched after the physics step on both sides.
    virtual void OnCollision(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTrigger(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnAppPause(bool) {}
    virtual void OnAppFocus(bool) {}
    virtual void OnAppQuit() {}

    // Copy of this component's configured fields (ComponentT supplies it).
    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    // Called on the copy after a whole tree was cloned.
    virtual void OnCloned(const CloneMap&) {}

  private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* _object = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _live = false; // OnEnable called and OnDisable not yet
    LifeTokenPtr _token;
    std::vector<TaskHandle> _tasks;
    int _liveIndex = -1;
};

// CRTP helper: gives a component its copy for Clone from its copy constructor.
template <class D, class Base = Component> class ComponentT : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<D>(static_cast<const D&>(*this));
    }
};

template <class T> Ref<T> CloneMap::Map(const Ref<T>& r) const {
    T* p = r.Get();
    if (!p) return r;
    if (void* n = Find(static_cast<const void*>(p))) return Ref<T>(static_cast<T*>(n));
    return r;
}

} // namespace engine
