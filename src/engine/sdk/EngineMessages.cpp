/*
 * Looks up the target by name, gathers its receivers and then calls them in component order.
 */
#include "engine/sdk/EngineMessages.h"

#include "engine/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine::sdk {

bool SendEngineMessage(const std::string& objectName, const std::string& method,
                       const std::string& argument) {
    Scene* scene = Scene::Current();
    SceneObject* target = scene ? scene->Find(objectName) : nullptr;
    // Receivers are gathered before the first call, so a handler that adds components to the
    // target does not disturb the loop over components().
    std::vector<IMessageReceiver*> receivers;
    if (target)
        for (const auto& c : target->components())
            if (c->enabled() && !c->isDestroyed())
                if (auto* r = c->As<IMessageReceiver>()) receivers.push_back(r);
    if (receivers.empty()) {
        LogWarning("Engine message " + method + " to \"" + objectName +
                   "\" dropped: no such object takes messages");
        return false;
    }
    for (auto* r : receivers)
        r->OnEngineMessage(method, argument);
    return true;
}

} // namespace engine::sdk
