/*
 * Owns the objects of a scene and drives their lives: creation, cloning, activation, the per-frame
 * hooks, recycling, destruction and scene changes. Creation and cloning can run under a hold,
 * which puts off activation until the outermost hold is released. Destroy and Recycle only queue;
 * FlushDestroyed later runs the teardown hooks, and scene loads go through the same flush. Live
 * components sit in one list plus one per frame hook. Walks over these lists tolerate hooks that
 * add or remove components, because removal leaves an empty place and compaction waits until no
 * walk is under way.
 */
#include "engine/scene/Scene.h"

#include "engine/Log.h"

#include <algorithm>

namespace engine {

namespace {
// Not owned: the destructor clears it if it still points at the scene going away.
Scene* g_scene = nullptr;
}

Scene* Scene::Current() {
    return g_scene;
}
void Scene::SetCurrent(Scene* s) {
    g_scene = s;
}

std::map<std::string, Scene::Builder>& Scene::Registry() {
    // Built on first use, so scenes can be registered during static initialization whatever the
    // order of the source files.
    static std::map<std::string, Builder> r;
    return r;
}

void Scene::RegisterScene(const std::string& name, Builder builder) {
    // Registering a name again replaces its earlier builder.
    Registry()[name] = std::move(builder);
}
bool Scene::HasScene(const std::string& name) {
    return Registry().count(name) != 0;
}

Scene::Scene() = default;

Scene::~Scene() {
    // Clear comes before g_scene is reset, so OnDisable and OnDestroy hooks can still reach this
    // scene through Current().
    Clear();
    if (g_scene == this) g_scene = nullptr;
}

// Makes and links an object without activating it; the callers do that once it is ready. A child
// of a template becomes a template too, whatever `isTemplate` says.
SceneObject* Scene::NewObject(std::string name, SceneObject* parent, bool isTemplate) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name)));
    SceneObject* o = obj.get();
    o->_isTemplate = isTemplate || (parent && parent->_isTemplate);
    if (_holdDepth > 0) {
        o->_held = true;
        _held.emplace_back(o);
    }
    _objects.push_back(std::move(obj));
    if (parent) {
        o->_parent = parent;
        parent->_children.push_back(o);
    }
    return o;
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    SceneObject* o = NewObject(std::move(name), parent, false);
    o->RefreshActive();
    return o;
}

SceneObject* Scene::CreateTemplate(std::string name, SceneObject* parent) {
    return NewObject(std::move(name), parent, true);
}

// Copies one object and, recursively, its children, recording every old-to-new pair in `map`.
// Whatever is destroyed or queued for destruction is left out. The copy of a template is an
// ordinary object unless its new parent is a template.
SceneObject* Scene::CloneTree(const SceneObject* src, SceneObject* parent, CloneMap& map,
                              std::vector<SceneObject*>& made) {
    SceneObject* o = NewObject(src->_name, parent, false);
    o->_held = true; // activated once the whole tree and its references are in place
    made.push_back(o);
    map.Add(src, o);
    map.Add(&src->transform, &o->transform);
    o->transform._localPosition = src->transform._localPosition;
    o->transform._localRotation = src->transform._localRotation;
    o->transform._localScale = src->transform._localScale;
    o->_activeSelf = src->_activeSelf;
    for (auto& c : src->_components) {
        if (c->isDestroyed()) continue;
        auto copy = c->CloneComponent();
        // Recorded before the move: Adopt takes over the pointer, but the copy's address stays the
        // same.
        map.Add(c.get(), copy.get());
        o->Adopt(std::move(copy));
    }
    for (auto* ch : src->_children)
        if (!ch->_destroyQueued) CloneTree(ch, o, map, made);
    return o;
}

SceneObject* Scene::Clone(const SceneObject* original, SceneObject* parent) {
    if (!original) {
        LogError("Clone: the original is missing");
        return nullptr;
    }
    CloneMap map;
    std::vector<SceneObject*> made;
    SceneObject* root = CloneTree(original, parent, map, made);
    // Without a parent the local pose is the world pose, so the original's world pose is taken
    // over. An original at (1, 0) under an unrotated, unscaled parent at (5, 0) gives a copy at
    // (6, 0). With a parent, the original's local pose is kept.
    if (!parent) {
        root->transform._localPosition = original->transform.position();
        root->transform._localRotation = original->transform.rotation();
        root->transform._localScale = original->transform.lossyScale();
    }
    // Needs the complete map: a component may refer to one that was copied after it. References
    // that lead out of the tree are not in the map and stay as they are.
    for (auto* o : made)
        for (auto& c : o->_components)
            c->OnCloned(map);
    // Outside a hold the copies are released here and the root is refreshed below; inside one they
    // join the list that ReleaseHold works through.
    for (auto* o : made)
        if (_holdDepth == 0)
            o->_held = false;
        else
            _held.emplace_back(o);
    if (_holdDepth == 0) root->RefreshActive();
    return root;
}

SceneObject* Scene::Clone(const SceneObject* original, Vector3 position, float rotation,
                          SceneObject* parent) {
    if (!original) {
        LogError("Clone: the original is missing");
        return nullptr;
    }
    // Keeps the copy inactive until its position and rotation are set, so its first hooks don't
    // see the original's pose.
    auto hold = HoldActivation();
    SceneObject* o = Clone(original, parent);
    o->transform.SetPosition(position);
    o->transform.SetRotation(rotation);
    return o;
}

void Scene::ReleaseHold() {
    // Nested holds count: just the outermost release activates anything.
    if (--_holdDepth > 0) return;
    // Taken out of the member first, since hooks run by RefreshActive may create objects under a
    // new hold and fill _held again.
    auto held = std::move(_held);
    _held.clear();
    // Every flag is cleared before the first refresh, so activating a parent doesn't meet a child
    // that is still held. Objects destroyed in the meantime are skipped.
    for (auto& r : held)
        if (r) r->_held = false;
    for (auto& r : held)
        if (r) r->RefreshActive();
}

void Scene::Destroy(SceneObject* object) {
    if (!object || object->_destroyQueued || !object->_token->alive) return;
    // Set at once, so Find, FindAny and CloneTree pass over the object before the flush reaches
    // it, and a second Destroy does nothing.
    object->_destroyQueued = true;
    _destroyQueue.emplace_back(object);
}

// Goes through the destroy queue; DestroyNow sees the pool and turns to RecycleNow. With a pool
// that is null, dead or the object itself, this is a plain Destroy.
void Scene::Recycle(SceneObject* object, SceneObject* pool) {
    if (!object || object->_destroyQueued || !object->_token->alive) return;
    if (!pool || pool == object || !pool->_token->alive) return Destroy(object);
    object->_recyclePool = pool;
    // Kept beside the raw pointer so that RecycleNow can tell whether the pool died before the
    // flush without touching it.
    object->_recyclePoolToken = pool->_token;
    Destroy(object);
}

// Children first, then the object's own components, in the order DestroyNow takes
// them, so that what leaves the physics world leaves in the same order.
void Scene::Retire(SceneObject* o) {
    auto children = o->_children;
    // A child queued on its own keeps its token: a fresh one would make its queue entry read
    // empty, and it would never be destroyed.
    for (auto* ch : children)
        if (!ch->_destroyQueued) Retire(ch);
    // By index, with the size read anew each time, because hooks may add components and move the
    // array.
    for (size_t i = 0; i < o->_components.size(); ++i) {
        Component* c = o->_components[i].get();
        if (c->isDestroyed()) continue;
        if (c->_live) {
            c->_live = false;
            RemoveLive(c);
            c->OnDisable();
        }
        c->OnRecycle();
        c->StopAllTasks();
        // Lets RunStart call OnStart again once the component is live and queued again.
        c->_started = false;
        // References from the previous use read empty from here on, while the new token serves the
        // next use.
        c->_token->alive = false;
        c->_token = std::make_shared<LifeToken>();
    }
    o->_token->alive = false;
    o->_token = std::make_shared<LifeToken>();
}

void Scene::RecycleNow(SceneObject* o) {
    SceneObject* pool = o->_recyclePool;
    const LifeTokenPtr poolToken = std::move(o->_recyclePoolToken);
    // Cleared before the fallback below; otherwise DestroyNow would see a pool and come straight
    // back here.
    o->_recyclePool = nullptr;
    o->_recyclePoolToken.reset();
    if (!pool || !poolToken || !poolToken->alive || pool->_destroyQueued) return DestroyNow(o);
    Retire(o);
    // Reset after Retire, so a Destroy of this object from its own hooks is ignored. Left set, it
    // would make the pooled object impossible to find or destroy later.
    o->_destroyQueued = false;
    o->transform.SetParent(&pool->transform, false);
}

void Scene::Destroy(Component* component) {
    if (!component || component->isDestroyed()) return;
    // The same component may be queued twice; its cleared token makes the second entry read empty.
    _componentDestroyQueue.emplace_back(component);
}

// OnDisable runs only for a live component and OnDestroy only for a created one. The token is
// cleared last, so references to the component still work inside its hooks. Its memory stays until
// the sweep in FlushDestroyed or until its object is freed.
void Scene::DestroyComponentNow(Component* c) {
    if (c->isDestroyed()) return;
    if (c->_live) {
        c->_live = false;
        RemoveLive(c);
        c->OnDisable();
    }
    if (c->_created) c->OnDestroy();
    c->StopAllTasks();
    c->_destroyed = true;
    c->_token->alive = false;
}

void Scene::DestroyNow(SceneObject* o) {
    if (!o->_token->alive) return;
    if (o->_recyclePool) return RecycleNow(o);
    o->_destroyQueued = true;
    // A copy, because each destroyed child erases itself from o->_children.
    auto children = o->_children;
    for (auto* ch : children)
        DestroyNow(ch);
    for (size_t i = 0; i < o->_components.size(); ++i)
        DestroyComponentNow(o->_components[i].get());
    o->_activeInHierarchy = false;
    o->_token->alive = false;
    ++_deadObjects;
    if (o->_parent) {
        std::erase(o->_parent->_children, o);
        o->_parent = nullptr;
    }
    // A child that a hook attached after the copy was taken is cut loose, so it keeps no pointer
    // to a dead parent.
    for (auto* ch : o->_children)
        ch->_parent = nullptr;
    o->_children.clear();
}

void Scene::FlushDestroyed() {
    // Only the objects that lost a component are swept; dead objects leave the object
    // list in batches (they read as destroyed and inactive until then), so a flush
    // costs what was destroyed, not what the scene holds.
    std::vector<SceneObject*> owners;
    ++_walkDepth; // the live list is compacted once, at the end
    // Repeats because hooks may queue further destructions, which are then carried out in this
    // same flush.
    while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        auto comps = std::move(_componentDestroyQueue);
        _componentDestroyQueue.clear();
        for (auto& r : comps)
            if (Component* c = r.Get()) {
                // The raw pointer stays valid until the sweep, as objects are freed only further
                // down. An owner listed twice does no harm: its second sweep finds nothing.
                if (c->_object) owners.push_back(c->_object);
                DestroyComponentNow(c);
            }
        auto objs = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (auto& r : objs)
            if (r) DestroyNow(r.Get());
    }
    --_walkDepth;
    for (SceneObject* o : owners)
        if (o->_token->alive) {
            // The receivers go first: their test reads the components that the next statement
            // frees.
            std::erase_if(o->_contactReceivers, [](const Component* c) { return c->isDestroyed(); });
            std::erase_if(o->_components,
                          [](const std::unique_ptr<Component>& c) { return c->isDestroyed(); });
        }
    // With 100 objects listed, 25 dead ones trigger the sweep (25 * 4 >= 100), or fewer if
    // DEAD_OBJECTS_BATCH is reached sooner.
    if (_deadObjects > 0 && (_deadObjects >= DEAD_OBJECTS_BATCH || _deadObjects * 4 >= _objects.size())) {
        std::erase_if(_objects, [](const std::unique_ptr<SceneObject>& o) { return !o->_token->alive; });
        _deadObjects = 0;
    }
    CompactLive();
}

void Scene::MarkPersistent(SceneObject* object) {
    if (!object) return;
    // LoadSceneNow spares persistent roots but doesn't look at children, so the object has to
    // become a root to survive with its parent gone.
    if (object->_parent) object->transform.SetParent(nullptr, true);
    object->_persistent = true;
}

SceneObject* Scene::Find(std::string_view name) const {
    for (auto& o : _objects)
        if (o->activeInHierarchy() && !o->_destroyQueued && o->_name == name) return o.get();
    return nullptr;
}

SceneObject* Scene::FindAny(std::string_view name) const {
    // Also finds inactive objects. The token test is needed because dead objects stay in the list
    // until a batch is swept.
    for (auto& o : _objects)
        if (o->_token->alive && !o->_destroyQueued && o->_name == name) return o.get();
    return nullptr;
}

bool Scene::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        LogError("LoadScene: no scene named '" + name + "'");
        return false;
    }
    // Only noted here and carried out by ProcessSceneLoads; a later request made before that
    // replaces this one.
    _pendingLoad = name;
    return true;
}

std::shared_ptr<AsyncLoad> Scene::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncLoad>();
    op->sceneName = name;
    if (!HasScene(name)) {
        LogError("LoadSceneAsync: no scene named '" + name + "'");
        // An unknown name gives a finished operation rather than null, so code waiting for isDone
        // doesn't wait for ever.
        op->isDone = true;
        op->progress = 1;
        return op;
    }
    _asyncLoads.push_back(op);
    return op;
}

bool Scene::LoadSceneNow(const std::string& name) {
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        LogError("LoadScene: no scene named '" + name + "'");
        return false;
    }
    // Destroy only queues, so the list doesn't change under this loop. Children go with their
    // roots.
    for (auto& o : _objects)
        if (!o->_parent && !o->_persistent && o->_token->alive) Destroy(o.get());
    FlushDestroyed();
    _activeName = name;
    auto builder = it->second; // a builder may register scenes itself
    {
        // Objects made by the builder activate together when the hold ends, so their first hooks
        // find the whole scene built.
        auto hold = HoldActivation();
        builder(*this);
    }
    return true;
}

void Scene::ProcessSceneLoads() {
    for (auto& op : _asyncLoads) {
        // Starting from 0, progress reads 0.3, 0.6, then 0.9, and the third call may already
        // activate the scene.
        if (op->progress < 0.9f) op->progress = std::min(0.9f, op->progress + 0.3f);
        // One load is activated per call: once _pendingLoad is taken, by LoadScene or an earlier
        // operation, the others wait at 0.9 for a later call.
        if (op->progress >= 0.9f && op->allowSceneActivation && _pendingLoad.empty()) {
            _pendingLoad = op->sceneName;
            op->progress = 1;
            op->isDone = true;
        }
    }
    std::erase_if(_asyncLoads, [](const std::shared_ptr<AsyncLoad>& op) { return op->isDone; });
    if (!_pendingLoad.empty()) {
        std::string name = std::move(_pendingLoad);
        // Emptied before loading, so a hook or builder can request the next scene, which the next
        // call loads.
        _pendingLoad.clear();
        LoadSceneNow(name);
    }
}

void Scene::AddLive(Component* c) {
    c->_liveIndex = static_cast<int>(_live.size());
    _live.push_back(c);
    // Bit h of the mask selects list h: a mask of 5 (OnFrame and OnPhysicsStep) enters lists 0 and
    // 2.
    for (int h = 0; h < Component::FRAME_HOOK_COUNT; ++h)
        if (c->_frameHooks & (1 << h)) {
            c->_hookIndex[h] = static_cast<int>(_hookLive[h].size());
            _hookLive[h].push_back(c);
        }
}

namespace {
// Blanks the entry instead of erasing it, so positions held by a running walk and by other
// components stay right. An index of -1 means not listed.
void Unlist(std::vector<Component*>& list, Component* c, int& index) {
    if (index >= 0 && index < static_cast<int>(list.size()) && list[static_cast<size_t>(index)] == c)
        list[static_cast<size_t>(index)] = nullptr;
    index = -1;
}
// Drops the empty places, keeping the order; `index` is where an entry is kept.
template <class Index> void Compact(std::vector<Component*>& list, Index&& index) {
    // `w` never passes `i`, so no entry is overwritten before it is read: [A, empty, B] becomes
    // [A, B], and B's index goes from 2 to 1.
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[w] = list[i];
        index(list[w]) = static_cast<int>(w);
        ++w;
    }
    list.resize(w);
}
} // namespace

void Scene::RemoveLive(Component* c) {
    Unlist(_live, c, c->_liveIndex);
    for (int h = 0; h < Component::FRAME_HOOK_COUNT; ++h)
        Unlist(_hookLive[h], c, c->_hookIndex[h]);
    ++_liveHoles;
    if (_walkDepth == 0) CompactLive();
}

// The lists keep their empty places (walks pass over them) until they make a quarter
// of the live list: a volley disables hundreds of balls one by one, and closing the
// gaps after each would walk the whole list each time.
void Scene::CompactLive() {
    // The size includes the empty places: with 100 entries, 24 holes are left alone and 25 are
    // closed. A hole in a hook list has its counterpart in _live, so one count serves them all.
    if (_walkDepth > 0 || _liveHoles == 0 || _liveHoles * 4 < _live.size()) return;
    _liveHoles = 0;
    Compact(_live, [](Component* c) -> int& { return c->_liveIndex; });
    for (int h = 0; h < Component::FRAME_HOOK_COUNT; ++h)
        Compact(_hookLive[h], [h](Component* c) -> int& { return c->_hookIndex[h]; });
}

void Scene::QueueStart(Component* c) {
    _pendingStart.emplace_back(c);
}

template <class F> void Scene::WalkLive(F&& f) {
    WalkList(_live, f);
}

// Each list keeps the live components in the order they became live, like _live, so a
// hook's callbacks run in the same order as over all of them.
template <class F> void Scene::WalkList(const std::vector<Component*>& list, F&& f) {
    ++_walkDepth;
    // Fixed up front: components that become live during the walk are appended past `n` and wait
    // for the next walk. Access by index survives the list being reallocated.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->_live && c->_started) f(c);
    }
    --_walkDepth;
    CompactLive();
}

void Scene::RunStart() {
    ++_walkDepth;
    // Components that become live and are queued during an OnStart are started in this same call.
    while (!_pendingStart.empty()) {
        auto pending = std::move(_pendingStart);
        _pendingStart.clear();
        for (auto& r : pending) {
            Component* c = r.Get();
            if (!c || c->_started || !c->_live) continue;
            // Set before the call, so a component queued twice gets OnStart once.
            c->_started = true;
            c->OnStart();
        }
    }
    --_walkDepth;
    CompactLive();
}

void Scene::RunFrame() {
    // The list numbers here and below follow the bit order of Component::FrameHook.
    WalkList(_hookLive[0], [](Component* c) { c->OnFrame(); });
}
void Scene::RunLateFrame() {
    WalkList(_hookLive[1], [](Component* c) { c->OnLateFrame(); });
}
void Scene::RunPhysicsStep() {
    WalkList(_hookLive[2], [](Component* c) { c->OnPhysicsStep(); });
}
void Scene::BroadcastAppPause(bool paused) {
    WalkLive([paused](Component* c) { c->OnAppPause(paused); });
}
void Scene::BroadcastAppFocus(bool focused) {
    WalkLive([focused](Component* c) { c->OnAppFocus(focused); });
}
void Scene::BroadcastAppQuit() {
    // Every live component hears of the quit, started or not.
    ++_walkDepth;
    size_t n = _live.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = _live[i]; c && c->_live) c->OnAppQuit();
    --_walkDepth;
    CompactLive();
}

void Scene::Clear() {
    // Unlike a scene load, this takes persistent roots too.
    for (auto& o : _objects)
        if (!o->_parent && o->_token->alive) Destroy(o.get());
    FlushDestroyed();
    // Frees the objects after the flush has run their hooks. The live lists hold raw pointers to
    // their components, so they are emptied right after.
    _objects.clear();
    _deadObjects = 0;
    _live.clear();
    _liveHoles = 0;
    for (auto& list : _hookLive)
        list.clear();
    _pendingStart.clear();
}

} // namespace engine
