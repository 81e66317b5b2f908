#pragma once
// The continue offer's panel: it fades in (backdrop, then content), then counts down
// timeWait seconds of game time on a ring and a number; the accept button asks the
// one-more-chance controller for the chance, the decline button, or the end of the
// countdown, ends the run. The controller shows and hides the panel's object; hiding
// it stops the countdown without a callback. Main thread only.
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"

namespace engine::ui {
class CanvasGroup;
class Image;
class Text;
} // namespace engine::ui

namespace Zentrix::Scripts {
class OneMoreChanceController;
}

namespace Zentrix::Scripts::GUIScripts {

class OneMoreChancePanel : public engine::ComponentT<OneMoreChancePanel> {
  public:
    // Radial ring, filled 1 → 0 over the countdown.
    engine::Ref<engine::ui::Image> _imageCounter;
    // The countdown number (optional).
    engine::Ref<engine::ui::Text> _textCounter;
    float timeWait = 8;
    float timerPerCounter = 0.75f;
    // The backdrop and the content.
    engine::Ref<engine::ui::CanvasGroup> _panelGroup;
    engine::Ref<engine::ui::CanvasGroup> _panelInternalGroup;
    // The controller the buttons answer (handed over by the screens' builder).
    engine::Ref<OneMoreChanceController> chance;
    bool _isTransition = true;
    float _transition1 = 0.5f;
    float _transition2 = 0.2f;
    bool _isCounting = false;

    // The number shown `elapsed` seconds into the countdown.
    int CounterValue(float elapsed) const;
    // Seconds of the countdown gone so far (0 before it starts).
    float elapsed() const { return _timer; }

    void OnOneMoreChanceButtonClick();
    void OnGameOverButtonClick();

    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task FadeIn();
    engine::Task Countdown();
    void SetGroups(float backdrop, float content, bool interactable);
    float _timer = 0;
};

} // namespace Zentrix::Scripts::GUIScripts
