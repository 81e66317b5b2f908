#pragma once
// Base of every component. Hooks are called by the engine on the main thread at the
// moments of the frame contract (docs/architecture.md); none of them is called for a component
// of a template, an inactive object or (except OnCreate/OnDestroy) a disabled one.
#include "engine/scene/Ref.h"
#include "engine/tasks/Task.h"

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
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

namespace detail {
// GetComponent<T> without a dynamic_cast per component and call: every component class
// met at run time and every class asked for get small numbers, and whether one is the
// other is worked out once with a dynamic_cast and kept in a table.
constexpr int TYPE_TABLE_SIZE = 512;
int DynamicTypeIndex(const std::type_info& type); // -1 once the table is full
int NewQueryIndex();                              // -1 once the table is full
template <class T> int QueryIndex() {
    static const int index = NewQueryIndex();
    return index;
}
// -1 unknown, 0 no, 1 yes; nullptr outside the table.
std::atomic<signed char>* IsACell(int query, int dynamicType);
} // namespace detail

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
    bool isDestroyed() const { return _destroyed; }
    const LifeTokenPtr& lifeToken() const { return _token; }

    // This component as a T, or nullptr: dynamic_cast's answer, cached per class pair.
    template <class T> T* As() {
        if constexpr (std::is_same_v<T, Component>) {
            return this;
        } else if constexpr (!std::is_base_of_v<Component, T>) {
            return dynamic_cast<T*>(this);
        } else {
            if (_typeIndex < 0) _typeIndex = detail::DynamicTypeIndex(typeid(*this));
            std::atomic<signed char>* cell = detail::IsACell(detail::QueryIndex<T>(), _typeIndex);
            if (!cell) return dynamic_cast<T*>(this);
            signed char known = cell->load(std::memory_order_relaxed);
            if (known < 0) {
                known = dynamic_cast<T*>(this) ? 1 : 0;
                cell->store(known, std::memory_order_relaxed);
            }
            return known ? static_cast<T*>(this) : nullptr;
        }
    }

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
    // Its object is kept for reuse (Scene::Recycle) instead of destroyed: called after
    // OnDisable, to drop what a destroyed component would take with it. OnStart runs
    // again once the object is active again.
    virtual void OnRecycle() {}
    // Contact callbacks, dispatched after the physics step on both sides, to the
    // components whose class overrides them (contactHooks()).
    virtual void OnCollision(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTrigger(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnAppPause(bool) {}
    virtual void OnAppFocus(bool) {}
    virtual void OnAppQuit() {}

    // Which contact callbacks this component's class overrides, as ContactHook bits;
    // ComponentT works it out from the class, anything else gets them all.
    enum ContactHook : uint8_t {
        collisionHook = 1,
        collisionExitHook = 2,
        triggerHook = 4,
        triggerExitHook = 8,
        allContactHooks = 15,
    };
    virtual uint8_t ContactHooks() const { return allContactHooks; }
    // ContactHooks(), kept when the component joined its object.
    uint8_t contactHooks() const { return _contactHooks; }

    // The same for the callbacks of every frame and physics step: the scene walks only
    // the components whose class overrides them.
    enum FrameHook : uint8_t {
        frameHook = 1,
        lateFrameHook = 2,
        physicsStepHook = 4,
        allFrameHooks = 7,
    };
    static constexpr int FRAME_HOOK_COUNT = 3;
    virtual uint8_t FrameHooks() const { return allFrameHooks; }
    uint8_t frameHooks() const { return _frameHooks; }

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
    bool _live = false;      // OnEnable called and OnDisable not yet
    bool _destroyed = false; // mirrors !_token->alive (no trip to the token)
    LifeTokenPtr _token;
    std::vector<TaskHandle> _tasks;
    int _liveIndex = -1;
    int _hookIndex[FRAME_HOOK_COUNT] = {-1, -1, -1}; // in the scene's list of each frame hook
    int _typeIndex = -1; // detail::DynamicTypeIndex of the dynamic type, once known
    uint8_t _contactHooks = allContactHooks;
    uint8_t _frameHooks = allFrameHooks;
};

namespace detail {
// The ContactHook bits of the callbacks that D or a class between it and Component
// overrides (a callback nobody overrides is still Component's own member).
template <class D> constexpr uint8_t ContactHooksOf() {
    uint8_t hooks = 0;
    if (!std::is_same_v<decltype(&D::OnCollision), void (Component::*)(const Collision&)>)
        hooks |= Component::collisionHook;
    if (!std::is_same_v<decltype(&D::OnCollisionExit), void (Component::*)(const Collision&)>)
        hooks |= Component::collisionExitHook;
    if (!std::is_same_v<decltype(&D::OnTrigger), void (Component::*)(Collider&)>)
        hooks |= Component::triggerHook;
    if (!std::is_same_v<decltype(&D::OnTriggerExit), void (Component::*)(Collider&)>)
        hooks |= Component::triggerExitHook;
    return hooks;
}
template <class D> constexpr uint8_t FrameHooksOf() {
    uint8_t hooks = 0;
    if (!std::is_same_v<decltype(&D::OnFrame), void (Component::*)()>) hooks |= Component::frameHook;
    if (!std::is_same_v<decltype(&D::OnLateFrame), void (Component::*)()>) hooks |= Component::lateFrameHook;
    if (!std::is_same_v<decltype(&D::OnPhysicsStep), void (Component::*)()>)
        hooks |= Component::physicsStepHook;
    return hooks;
}
} // namespace detail

// CRTP helper: gives a component its copy for Clone from its copy constructor.
template <class D, class Base = Component> class ComponentT : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<D>(static_cast<const D&>(*this));
    }
    // A class derived from D without its own ComponentT may override more.
    uint8_t ContactHooks() const override {
        return typeid(*this) == typeid(D) ? detail::ContactHooksOf<D>() : uint8_t{Component::allContactHooks};
    }
    uint8_t FrameHooks() const override {
        return typeid(*this) == typeid(D) ? detail::FrameHooksOf<D>() : uint8_t{Component::allFrameHooks};
    }
};

template <class T> Ref<T> CloneMap::Map(const Ref<T>& r) const {
    T* p = r.Get();
    if (!p) return r;
    if (void* n = Find(static_cast<const void*>(p))) return Ref<T>(static_cast<T*>(n));
    return r;
}

} // namespace engine
