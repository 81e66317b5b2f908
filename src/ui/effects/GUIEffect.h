#pragma once
// Base of the sequenced appear/disappear effects. A GUIElement starts an effect's
// startEffect() as a task owned by the effect; the effect then animates either in
// EffectUpdate (called every frame while isExecuting) or inside its effect() task.
// Every step uses game time (Time::deltaTime), so effects freeze at time scale 0.
// Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/Task.h"
#include "engine/ui/RectTransform.h"

namespace Zentrix::Scripts::GUIEffects {

class GUIEffect : public engine::Component {
  public:
    // Scene reference kept for authoring; the sequencing does not read it.
    engine::Ref<GUIEffect> startAfterThisEffect;
    // Delay of the base startEffect() before effect() runs (game seconds).
    float secondsToWaitToStart = 0;

    // The element's rectangle, set by Initialize (and by the subclasses' set-up).
    virtual engine::ui::RectTransform* rect() const { return _rect.Get(); }
    virtual void SetRect(engine::ui::RectTransform* r) { _rect = engine::Ref<engine::ui::RectTransform>(r); }
    // True while the per-frame animation runs.
    virtual bool isExecuting() const { return _isExecuting; }
    virtual void SetIsExecuting(bool v) { _isExecuting = v; }
    // True once a finite effect has completed.
    virtual bool isFinished() const { return _isFinished; }
    virtual void SetIsFinished(bool v) { _isFinished = v; }

    // Before the first frame: rect = getRect().
    void OnStart() override;
    // rect = getRect(); called by the element right before startEffect().
    virtual void Initialize();
    // One animation step; called from OnFrame while isExecuting.
    virtual void EffectUpdate() {}
    // Base: wait secondsToWaitToStart, then run effect() to its end. Start it on this
    // component (StartTask) so that it ends with the effect.
    virtual engine::Task startEffect();
    // Back to the state before any start: not executing, not finished.
    virtual void reset();
    // Base: waits one frame.
    virtual engine::Task effect();
    // The element's own rectangle (the RectTransform on this object).
    virtual engine::ui::RectTransform* getRect() const;
    // True for an effect that keeps running until it is stopped (never settles).
    virtual bool isLooping() const { return false; }

    void OnFrame() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

  protected:
    // The common start of the per-frame effects: executing, not finished, then one frame.
    engine::Task StartExecuting();
    // isExecuting = false, isFinished = true.
    void Finish();

  private:
    engine::Ref<engine::ui::RectTransform> _rect;
    bool _isExecuting = false;
    bool _isFinished = false;
};

} // namespace Zentrix::Scripts::GUIEffects
