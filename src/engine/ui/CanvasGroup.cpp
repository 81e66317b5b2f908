/*
 * Folds the enabled groups on an object, and on its ancestors, into one opacity and input state.
 * StateOf recurses to the root first and applies groups on the way down.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <vector>

namespace engine::ui {

GroupState CanvasGroup::Apply(GroupState state, const SceneObject& object) {
    for (auto& c : object.components()) {
        auto* g = c->As<CanvasGroup>();
        if (!g || !g->enabled() || g->isDestroyed()) continue;
        // The reset precedes this group's own values: 0.5 from above and 0.8 here give 0.8, not
        // 0.4.
        if (g->ignoreParentGroups) state = GroupState{};
        state.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        state.interactable = state.interactable && g->interactable;
        state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
    }
    return state;
}

GroupState CanvasGroup::StateOf(const SceneObject& object) {
    const GroupState above = object.parent() ? StateOf(*object.parent()) : GroupState{};
    return Apply(above, object);
}

} // namespace engine::ui
