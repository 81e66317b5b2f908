#pragma once
// Stand-alone fade-in on every enable: the group opacity (a CanvasGroup, added on
// creation to a UI element that has none) rises linearly from 0 to 1 over 0.2 s of
// real time, so it also completes while the game is frozen (time scale 0).
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/Task.h"
#include "ui/effects/EffectSupport.h"

namespace engine::ui {
class CanvasGroup;
}

namespace Zentrix::Scripts::GUIEffects {

class FadeOnEnable : public engine::ComponentT<FadeOnEnable> {
  public:
    static constexpr float FADE_SECONDS = 0.2f;

    // The group faded; found or added on creation.
    engine::Ref<engine::ui::CanvasGroup> group;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task Fade();
    NotCopied<engine::TaskHandle> _task;
};

} // namespace Zentrix::Scripts::GUIEffects
