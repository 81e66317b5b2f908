#pragma once
// One animated element of a screen: its appear (spawn) effects, played one after
// another after secondsToWaitToStart, and its disappear effects, played all at once.
// The GUICanvas of the screen drives it. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/Task.h"
#include "ui/effects/EffectSupport.h"

#include <vector>

namespace Zentrix::Scripts::GUIEffects {

class GUIEffect;

class GUIElement : public engine::ComponentT<GUIElement> {
  public:
    // Game seconds from the screen's spawn to this element's first effect.
    float secondsToWaitToStart = 0;
    // Played in list order: each effect's start task runs to its end before the next
    // effect is initialised and started.
    std::vector<engine::Ref<GUIEffect>> spawnEffects;
    // Started together when the screen disappears.
    std::vector<engine::Ref<GUIEffect>> disappearEffects;
    // Kept for authoring; nothing reads it.
    bool spawnStarted = false;
    // The element's opacity on creation (see ElementOpacity).
    float originalAlpha = 1;

    // The spawn sequence as a task; start it on any live component (the canvas does).
    // Effects on inactive objects are skipped; the task ends early if this element goes.
    engine::Task spawn();
    // Starts every disappear effect (owned by the effect); without any, the element's
    // opacity drops to 0 at once.
    void disappear();
    // Stops the spawn effects: not executing, and their running start tasks stopped.
    void StopSpawnEffects();
    // The same for the disappear effects.
    void StopDisappearEffects();
    // Undoes a disappear that was cut short: stops and resets the disappear effects and
    // gives the element back its original opacity.
    void CancelDisappear();
    // True when no spawn start task runs and every spawn effect is idle or looping.
    bool isSpawnSettled() const;

    void OnCreate() override;
    // Restores the original opacity, then resets every spawn and disappear effect.
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    static engine::Task SpawnRoutine(engine::Ref<GUIElement> self);
    // Stops the given effect tasks and forgets them.
    void StopAll(std::vector<engine::TaskHandle>& tasks);
    // Forgets the effect tasks that have ended.
    void Prune(std::vector<engine::TaskHandle>& tasks) const;
    NotCopied<std::vector<engine::TaskHandle>> _spawnTasks;
    NotCopied<std::vector<engine::TaskHandle>> _disappearTasks;
};

} // namespace Zentrix::Scripts::GUIEffects
