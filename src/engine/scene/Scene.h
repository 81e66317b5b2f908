#pragma once
// Owns every scene object of the running engine: creation, templates, cloning,
// look-ups, deferred destruction, persistence across scene loads and the loading
// of named scenes. Main thread only. Objects created or destroyed while a hook walk
// is running join or leave the walk at the next fixed point of the frame.
#include "engine/scene/SceneObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Progress of an asynchronous scene load. Held by the caller and by the Scene.
struct AsyncLoad {
    std::string sceneName;
    // While false the load stops at progress 0.9 and the scene is not activated.
    bool allowSceneActivation = true;
    float progress = 0;
    bool isDone = false;
};

class Scene {
  public:
    using Builder = std::function<void(Scene&)>;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The running engine's scene, or nullptr.
    static Scene* Current();
    static void SetCurrent(Scene* s);

    // New active object (a child of parent when given, keeping local pose at origin).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // New template: never active, no hooks run; Clone makes live copies.
    SceneObject* CreateTemplate(std::string name, SceneObject* parent = nullptr);
    // Deep copy of an object tree with its components' configured fields. The copy
    // keeps the original's local pose under `parent` (or its world pose at the root).
    SceneObject* Clone(const SceneObject* original, SceneObject* parent = nullptr);
    SceneObject* Clone(const SceneObject* original, Vector3 position, float rotation,
                       SceneObject* parent = nullptr);

    // Marks for destruction at the frame's destruction point; repeat calls are harmless.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Takes the object out of play at the frame's destruction point as Destroy would
    // (its components are disabled, their tasks stopped, and every Ref to the object,
    // its children or their components reads empty from then on) but keeps the tree:
    // it moves under `pool`, an inactive object, and its components start again
    // (OnStart) once it is active again. For objects reused instead of cloned anew.
    // Children queued for destruction go as queued; a pool gone by then destroys it.
    void Recycle(SceneObject* object, SceneObject* pool);
    // Runs the destructions queued so far (the engine calls it at the fixed point).
    void FlushDestroyed();

    // Keeps the object's tree across scene loads (moves it to the root).
    void MarkPersistent(SceneObject* object);

    // First active object with this name, or nullptr.
    SceneObject* Find(std::string_view name) const;
    // First object with this name, templates and inactive objects included.
    SceneObject* FindAny(std::string_view name) const;
    // First component of type T on an active object (enabled or not), or nullptr.
    template <class T> T* FindFirst() const {
        for (auto& o : _objects)
            if (o->activeInHierarchy() && !o->isDestroyQueued())
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // Every loaded component of type T: inactive objects and templates included.
    template <class T> std::vector<T*> FindAll() const {
        std::vector<T*> out;
        for (auto& o : _objects)
            for (auto* t : o->GetComponents<T>())
                out.push_back(t);
        return out;
    }
    // Every object in creation order. Destroyed objects may still be listed for a while
    // after their destruction: they read as destroy-queued and inactive.
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return _objects; }
    // Objects not yet destroyed.
    size_t objectCount() const { return _objects.size() - _deadObjects; }

    // Named scenes. Register once per process; Load/Reload happen at the next fixed point.
    static void RegisterScene(const std::string& name, Builder builder);
    static bool HasScene(const std::string& name);
    // Unloads every non-persistent object and builds the named scene. Returns false
    // (and logs) for an unknown name.
    bool LoadScene(const std::string& name);
    bool ReloadScene() { return LoadScene(_activeName); }
    // Loads in the background: progress rises over a few frames to 0.9, then the scene
    // is activated once allowSceneActivation is true.
    std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
    const std::string& activeSceneName() const { return _activeName; }
    // Runs pending scene loads (engine fixed point, after destruction).
    void ProcessSceneLoads();
    // Builds a scene right now (start-up, tests).
    bool LoadSceneNow(const std::string& name);

    // While a hold is alive, objects created (and cloned) do not activate: scene
    // builders and tests configure fields first; OnCreate/OnEnable then run for all
    // of them, in creation order, when the last hold ends.
    class ActivationHold {
      public:
        explicit ActivationHold(Scene& s) : _s(s) { ++_s._holdDepth; }
        ~ActivationHold() { _s.ReleaseHold(); }
        ActivationHold(const ActivationHold&) = delete;
        ActivationHold& operator=(const ActivationHold&) = delete;

      private:
        Scene& _s;
    };
    ActivationHold HoldActivation() { return ActivationHold(*this); }

    // Hook walks, in frame order (the engine calls them).
    void RunStart();
    void RunFrame();
    void RunLateFrame();
    void RunPhysicsStep();
    void BroadcastAppPause(bool paused);
    void BroadcastAppFocus(bool focused);
    void BroadcastAppQuit();
    // Destroys every object (engine shutdown), persistent ones included.
    void Clear();

    size_t liveComponentCount() const { return _live.size() - _liveHoles; }

  private:
    friend class SceneObject;
    friend class Component;
    SceneObject* NewObject(std::string name, SceneObject* parent, bool isTemplate);
    SceneObject* CloneTree(const SceneObject* src, SceneObject* parent, CloneMap& map,
                           std::vector<SceneObject*>& made);
    void AddLive(Component* c);
    void RemoveLive(Component* c);
    void QueueStart(Component* c);
    void DestroyNow(SceneObject* o);
    void RecycleNow(SceneObject* o);
    void Retire(SceneObject* o);
    void DestroyComponentNow(Component* c);
    void CompactLive();
    void ReleaseHold();
    template <class F> void WalkLive(F&& f);
    template <class F> void WalkList(const std::vector<Component*>& list, F&& f);

    static constexpr size_t DEAD_OBJECTS_BATCH = 256;
    std::vector<std::unique_ptr<SceneObject>> _objects;
    size_t _deadObjects = 0; // destroyed objects still in _objects
    std::vector<Component*> _live;
    // The live components whose class overrides OnFrame, OnLateFrame, OnPhysicsStep
    // (Component::FrameHook bits 0, 1, 2).
    std::vector<Component*> _hookLive[Component::FRAME_HOOK_COUNT];
    std::vector<Ref<Component>> _pendingStart;
    std::vector<Ref<SceneObject>> _destroyQueue;
    std::vector<Ref<Component>> _componentDestroyQueue;
    int _walkDepth = 0;
    int _holdDepth = 0;
    std::vector<Ref<SceneObject>> _held;
    size_t _liveHoles = 0; // empty places in _live (and in _hookLive) since the last compaction
    std::string _activeName;
    std::string _pendingLoad;
    std::vector<std::shared_ptr<AsyncLoad>> _asyncLoads;
    static std::map<std::string, Builder>& Registry();
};

} // namespace engine
