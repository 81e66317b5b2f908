/*
 * Raises the drag threshold of each event system in the scene once and remembers the object, so a
 * repeated call leaves it alone. With a threshold of 10, 320 dpi gives 20, while 120 dpi gives 7
 * and the 10 is kept.
 */
#include "game/shooting/DragTresholdFixer.h"

#include "engine/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace Zentrix::Scripts {

void DragTresholdFixer::Fix() {
    engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!scene) return;
    for (auto* system : scene->FindAll<engine::ui::EventSystem>()) {
        engine::SceneObject* o = system->gameObject();
        std::erase_if(_listFixed, [](const engine::Ref<engine::SceneObject>& r) { return !r; });
        // Scaling the same system twice would compound: 10, then 20, then 40.
        if (std::any_of(_listFixed.begin(), _listFixed.end(), [o](const auto& r) { return r.Get() == o; }))
            continue;
        const int t = system->dragThreshold;
        system->dragThreshold =
            std::max(t, static_cast<int>(engine::Screen::dpi() * static_cast<float>(t) / 160.0f));
        _listFixed.emplace_back(o);
    }
}

} // namespace Zentrix::Scripts
