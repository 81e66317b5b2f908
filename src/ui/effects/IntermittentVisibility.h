#pragma once
// Stand-alone blink: while enabled, the element is shown for visibleDuration, hidden
// (opacity 0, see ElementOpacity) for hiddenDuration, and so on. Game time: frozen at
// time scale 0. Disabling it leaves the element shown.
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"
#include "ui/effects/EffectSupport.h"

namespace Zentrix::Scripts::GUIEffects {

class IntermittentVisibility : public engine::ComponentT<IntermittentVisibility> {
  public:
    float visibleDuration = 0.6f;
    float hiddenDuration = 0.4f;
    // The element's opacity on creation: the shown opacity.
    float originalAlpha = 1;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Task Blink();
    NotCopied<engine::TaskHandle> _task;
};

} // namespace Zentrix::Scripts::GUIEffects
