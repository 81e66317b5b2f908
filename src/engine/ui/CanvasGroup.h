#pragma once
// Opacity and input switches for a subtree. Nested groups multiply alpha and AND the
// switches, up to a group that ignores its parents. A disabled group has no effect.
// Zero alpha hides but does not stop hits: use blocksRaycasts for that.
#include "engine/scene/Component.h"

namespace engine::ui {

// The combined effect of the groups above (and on) one object.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class CanvasGroup : public ComponentT<CanvasGroup> {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // `parent` combined with the enabled groups on `object`.
    static GroupState Apply(GroupState parent, const SceneObject& object);
    // Every group from the scene root down to `object` (included).
    static GroupState StateOf(const SceneObject& object);
};

} // namespace engine::ui
