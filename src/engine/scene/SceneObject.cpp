/*
 * Keeps a node's active state in step with its ancestors and drives its components' callbacks from
 * that. Adopt only takes ownership, while Attach also activates the component if the object is
 * active. RefreshActive recomputes the state and passes a change down the tree. Callbacks can
 * re-enter this code, so flags are set before each call and tested again after it.
 */
#include "engine/scene/SceneObject.h"

#include "engine/scene/Scene.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int> g_nextInstanceId{1};
} // namespace

SceneObject::SceneObject(Scene* scene, std::string name)
    : _scene(scene), _name(std::move(name)), _instanceId(g_nextInstanceId.fetch_add(1)) {}

SceneObject::~SceneObject() {
    // Refs share this token, so one that outlives the object reads empty even if DestroyNow never
    // ran.
    _token->alive = false;
}

bool SceneObject::isPersistent() const {
    const SceneObject* o = this;
    while (o->_parent)
        o = o->_parent;
    return o->_persistent;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->_parent)
        o = o->_parent;
    return o;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActive();
}

void SceneObject::Adopt(std::unique_ptr<Component> c) {
    c->_object = this;
    c->_contactHooks = c->ContactHooks();
    c->_frameHooks = c->FrameHooks();
    // The epoch moves only when a new bit appears: adding hooks 3 to an object with 1 bumps it,
    // adding 2 afterwards does not.
    if ((_contactHooks | c->_contactHooks) != _contactHooks) {
        _contactHooks |= c->_contactHooks;
        ++s_contactHooksEpoch;
    }
    if (c->_contactHooks) _contactReceivers.push_back(c.get());
    _components.push_back(std::move(c));
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    Adopt(std::move(c));
    if (_activeInHierarchy && !raw->isDestroyed()) {
        raw->_created = true;
        raw->OnCreate();
        // OnCreate may have deactivated the object, destroyed the component, or toggled activity
        // so that it is already live.
        if (_activeInHierarchy && raw->_enabled && !raw->_live && !raw->isDestroyed()) {
            raw->_live = true;
            _scene->AddLive(raw);
            raw->OnEnable();
            if (!raw->_started) _scene->QueueStart(raw);
        }
    }
}

void SceneObject::RefreshActive() {
    bool want = !_isTemplate && !_held && _activeSelf && (_parent ? _parent->_activeInHierarchy : true);
    if (want == _activeInHierarchy) return;
    _activeInHierarchy = want;
    if (want) {
        ActivateComponents();
        // A callback switched the object off again, and that nested call has already dealt with
        // the children.
        if (!_activeInHierarchy) return;
    } else {
        DeactivateComponents();
    }
    // Copied because callbacks may add or remove children during the loop.
    auto children = _children;
    for (auto* ch : children)
        ch->RefreshActive();
}

void SceneObject::ActivateComponents() {
    // OnCreate may add components and reallocate the vector, hence the index. Attach activates
    // those at once, and this loop then finds them created and live.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->isDestroyed()) continue;
        if (!c->_created) {
            c->_created = true;
            c->OnCreate();
            if (!_activeInHierarchy) return;
        }
        if (c->_enabled && !c->_live && !c->isDestroyed()) {
            c->_live = true;
            _scene->AddLive(c);
            c->OnEnable();
            if (!c->_started) _scene->QueueStart(c);
            if (!_activeInHierarchy) return;
        }
    }
}

void SceneObject::DeactivateComponents() {
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_live) {
            c->_live = false;
            _scene->RemoveLive(c);
            c->OnDisable();
        }
        // Tasks stop for every component, including those that were not live.
        c->StopAllTasks();
    }
}

void SceneObject::TouchTransform() {
    // The clock is shared by all objects, so a new stamp exceeds those of all ancestors: with a
    // parent at 7 and a child at 5 the child's version is 7, and touching the child next makes it
    // 8.
    _transformStamp = ++s_transformClock;
}

} // namespace engine
