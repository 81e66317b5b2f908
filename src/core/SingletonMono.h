#pragma once
// Base of every manager that exists once and outlives scene reloads.
//
// `instance()` finds or creates the one T: the first active T in the scene; else a
// clone of the object holding any loaded T (templates and inactive objects
// included), made persistent; else a new persistent object named after T. A second
// T arriving (for example with a reloaded scene) deactivates and destroys its whole
// object on creation, and its AwakeSingleton never runs. Main thread only.
//
// A `SingletonKind::adopted` T is one that the scene brings and nothing else makes:
// the first T created registers (its root object is then kept across loads) and a
// later one stays as it is, unregistered; `instance()` is the registered T, else the
// first loaded T that is not a template, else nullptr. It never creates or destroys.
//
// Subclasses put their set-up into AwakeSingleton. A subclass overriding OnCreate,
// OnDestroy or OnAppQuit must call the base version.
#include "engine/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>

namespace core_detail {
// "Zentrix::Scripts::SaveStateController" → "SaveStateController".
inline std::string SimpleTypeName(const std::type_info& info) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                             std::free);
    std::string full = (status == 0 && d) ? d.get() : info.name();
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}
} // namespace core_detail

enum class SingletonKind {
    managed, // found or created on first access; a second one is destroyed
    adopted, // brought by the scene; found, never created; a second one is left alone
};

template <class T, SingletonKind Kind = SingletonKind::managed>
class SingletonMono : public engine::ComponentT<T> {
  public:
    // The one instance. Managed: found or created on first access; nullptr during the
    // frame in which an instance of T was destroyed (callers in tear-down must allow
    // it). Adopted: the registered or first loaded one, or nullptr.
    static T* instance() {
        if (!_instance) {
            if constexpr (Kind == SingletonKind::managed)
                InitInstance();
            else
                AdoptLoaded();
        }
        return _instance;
    }
    // The registered instance, or nullptr; never finds or creates one.
    static T* instanceIfAny() { return _instance; }
    // True once the application started quitting.
    bool IsQuitting = false;

    void OnCreate() override { Init(); }
    void OnDestroy() override {
        if (_instance == this) _instance = nullptr;
        _destroyedTime = engine::Time::time();
        _destroyedGeneration = engine::Time::generation();
    }
    void OnAppQuit() override { IsQuitting = true; }
    // Hook for the subclass's own set-up; runs once, for the registered instance only.
    virtual void AwakeSingleton() {}

    // Test support: forget the registered instance (a new engine starts empty).
    static void ResetStatics() {
        _instance = nullptr;
        _destroyedTime = -1;
    }

  protected:
    // Registration, run on creation.
    void Init() {
        T* self = static_cast<T*>(this);
        if (_instance && _instance != self) {
            if constexpr (Kind == SingletonKind::adopted) return;
            auto* go = this->gameObject();
            go->SetActive(false);
            go->scene()->Destroy(go);
            return;
        }
        if (!_instance) {
            _instance = self;
            _destroyedTime = -1;
            auto* go = this->gameObject();
            go->scene()->MarkPersistent(Kind == SingletonKind::adopted ? go->root() : go);
        }
        AwakeSingleton();
    }

  private:
    static void AdoptLoaded() {
        auto* scene = engine::Scene::Current();
        if (!scene) return;
        for (T* t : scene->template FindAll<T>())
            if (!t->gameObject()->isTemplate() && !t->isDestroyed()) {
                _instance = t;
                return;
            }
    }

    static void InitInstance() {
        if (_destroyedTime == engine::Time::time() && _destroyedGeneration == engine::Time::generation())
            return;
        auto* scene = engine::Scene::Current();
        if (!scene) return;
        if (_instance) {
            scene->MarkPersistent(_instance->gameObject());
            return;
        }
        if (T* found = scene->template FindFirst<T>()) {
            _instance = found;
            return;
        }
        auto all = scene->template FindAll<T>();
        if (!all.empty()) {
            engine::SceneObject* copy = scene->Clone(all.front()->gameObject());
            if (T* t = copy ? copy->template GetComponent<T>() : nullptr) {
                _instance = t;
                scene->MarkPersistent(copy);
            }
            return;
        }
        engine::SceneObject* go = scene->CreateObject(core_detail::SimpleTypeName(typeid(T)));
        scene->MarkPersistent(go);
        T* t = go->template AddComponent<T>();
        if (!_instance) _instance = t;
    }

    static inline T* _instance = nullptr;
    static inline float _destroyedTime = -1;
    static inline uint64_t _destroyedGeneration = 0;
};
