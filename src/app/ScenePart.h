#pragma once
// How the scene builders hand a component a part of the scene that another builder
// made (the shop its score handler, for instance): the builder looks the part up in
// the scene it is building, once, and hands it over as a Ref field. A scene built
// without the part says so at build time, naming the builder, the part and what goes
// missing, instead of the component finding nothing later. Main thread only.
#include "core/SingletonMono.h"
#include "engine/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <string>

namespace Zentrix::Scripts {

// The first T of `scene` outside its templates (active or not yet activated), or
// nullptr after logging "<builder>: the scene has no <T>; <without>".
template <class T> T* ScenePart(const engine::Scene& scene, const char* builder, const char* without) {
    for (T* part : scene.FindAll<T>())
        if (!part->gameObject()->isTemplate() && !part->gameObject()->isDestroyQueued()) return part;
    engine::LogError(std::string(builder) + ": the scene has no " + core_detail::SimpleTypeName(typeid(T)) +
                     "; " + without);
    return nullptr;
}

} // namespace Zentrix::Scripts
