#pragma once
// Base of a per-scene component that publishes itself in a static `instance`: set on
// creation, cleared when that component goes (a later one of the same type that
// replaces it is not cleared by the earlier one's destruction). A scene reload makes
// a new one. Main thread only.
//
// A subclass overriding OnCreate or OnDestroy calls the base version first.
#include "engine/scene/Component.h"

template <class T> class SceneInstance : public engine::ComponentT<T> {
  public:
    // The scene's component of type T, or nullptr.
    static inline T* instance = nullptr;

    void OnCreate() override { instance = static_cast<T*>(this); }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};
