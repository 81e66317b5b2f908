#pragma once
// What a scene builder hands to the components it makes: the scene's own game objects
// (score, game, shooter...), looked up once while the scene is built. A scene built
// without one of them is a builder's mistake, so it stops the build with a message that
// names what is missing and who needed it, instead of leaving a component that would
// find nothing on its first click. Main thread only, while a scene is being built.
#include "engine/scene/Scene.h"

#include <stdexcept>
#include <string>

namespace Zentrix::Scripts {

// The scene's T (the first one made); throws std::logic_error when it has none.
template <class T> T* SceneNeeds(engine::Scene& s, const char* typeName, const std::string& neededBy) {
    auto all = s.FindAll<T>();
    if (all.empty())
        throw std::logic_error(neededBy + " needs the scene's " + typeName +
                               ", and the scene was built without one");
    return all.front();
}

// A manager that outlives scene reloads: the one already registered (a reloaded scene's
// own copy goes as it is created), else the copy this scene holds.
template <class T>
T* PersistentSceneNeeds(engine::Scene& s, const char* typeName, const std::string& neededBy) {
    if (T* kept = T::instanceIfAny()) return kept;
    return SceneNeeds<T>(s, typeName, neededBy);
}

} // namespace Zentrix::Scripts
