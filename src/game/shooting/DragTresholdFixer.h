#pragma once
// Scales the UI drag threshold to the screen density before its first frame: every
// event system in memory (inactive ones too) not yet adjusted gets
// max(threshold, trunc(dpi × threshold / 160)) pixels, so a drag on a dense screen
// travels the same physical distance as on a 160-dpi one. Main thread only.
#include "engine/scene/Component.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class DragTresholdFixer : public engine::ComponentT<DragTresholdFixer> {
  public:
    // Adjusts the event systems not yet in _listFixed (runs before the first frame;
    // a scene load builds a new fixer, which runs again).
    void Fix();

    void OnStart() override { Fix(); }

  private:
    std::vector<engine::Ref<engine::SceneObject>> _listFixed;
};

} // namespace Zentrix::Scripts
