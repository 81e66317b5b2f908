#pragma once
// Stand-alone drop with a bounce: before its first frame the element's y is put at
// startPos, then a "bounce value" is thrown from 0 with speed bouncingOffset against a
// deceleration of bouncingOffset until it passes 0.91 (or turns back), and then falls
// back with the gentler deceleration returningOffset until it is below
// targetReachPoint. Each step sets y = lerp(startPos, endPos, value clamped to 0..1)
// (anchored y, x kept). Game time: frozen at time scale 0. Plays once per object life.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/Task.h"

namespace engine::ui {
class RectTransform;
}

namespace Zentrix::Scripts::GUIEffects {

class BouncingEffect : public engine::ComponentT<BouncingEffect> {
  public:
    float startPos = 390;
    float endPos = -500;
    float bouncingOffset = 1.8f;
    float targetReachPoint = 0.85f;
    // Kept for authoring; the motion does not read them.
    float maxReachPoint = 1;
    float minReachPoint = 0;
    float bounceValue = 0;
    // bouncingOffset - 0.3, set before the first frame.
    float returningOffset = 0;
    // The element moved; empty means the RectTransform on this object.
    engine::Ref<engine::ui::RectTransform> rectTransform;

    void OnStart() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task Bounce();
    void Step(float& velocity, float deceleration);
};

} // namespace Zentrix::Scripts::GUIEffects
