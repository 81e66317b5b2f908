#pragma once
// The effects of one screen. Every time the screen's object is enabled its elements
// spawn (each on its own delay, all in parallel) and its buttons become interactable;
// deactivateCanvas() plays the disappear effects, then hides the object.
//
// Building a screen: create the screen object with a GUICanvas, its element objects
// (each with a GUIElement and effect components listed in spawnEffects /
// disappearEffects) inside one Scene::HoldActivation, so that the canvas finds its
// elements when it is created; elements added later need CollectElements().
//
// Delays and effects run on game time: a screen shown while the time scale is 0
// (pause, tutorial) stands still until it is released; FadeOnEnable runs on real time.
//
// Interruptions: hiding while the screen spawns stops the pending spawns as well as the
// running effects; showing while it hides cancels the hide and puts the disappear
// effects back. Main thread only; both operations may be called from callbacks.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/Task.h"
#include "ui/effects/EffectSupport.h"

#include <functional>
#include <vector>

namespace Zentrix::Scripts::GUIEffects {

class GUIElement;

class GUICanvas : public engine::ComponentT<GUICanvas> {
  public:
    // The GUIElements on this object and below whose objects are active, collected on creation.
    std::vector<engine::Ref<GUIElement>> guiElements;
    // True from deactivateCanvas() until the object is hidden or shown again.
    bool isDeactivating = false;
    // Game seconds between the start of the disappear effects and the hide.
    float secondsToWaitBeforeDeactivating = 0.4f;
    // Kept for authoring; nothing reads it.
    float elapsedSecondsSinceDeactivating = 0;

    // Shows the screen's object and replays the spawn. `onShown` runs once, when every
    // element's spawn has settled (looping effects count as settled once started);
    // it is dropped when the screen is hidden or shown again first.
    void activateCanvas(std::function<void()> onShown = {});
    // Plays the disappear effects and hides the object after
    // secondsToWaitBeforeDeactivating (game time). `onHidden` runs once, right after the
    // hide; a second call while hiding only adds its callback; showing first, or the
    // object being hidden by other means, drops them. An object that is not shown is
    // hidden and `onHidden` runs at once.
    void deactivateCanvas(std::function<void()> onHidden = {});
    // Collects guiElements again from the current children.
    void CollectElements();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    void SpawnElements();
    void StopAllSpawnEffects();
    void StopAllDisappearEffects();
    void SetButtonsInteractable(bool interactable);
    // Whether the screen takes touches (its canvas group's blocksRaycasts); off while
    // it disappears, so that its backdrop does not swallow taps meant for the game.
    void SetBlocksTouches(bool blocks);
    bool IsSpawnSettled() const;
    engine::Task Deactivating();
    engine::Task NotifyWhenShown(std::function<void()> onShown);

    NotCopied<std::vector<engine::TaskHandle>> _spawnTasks;
    NotCopied<engine::TaskHandle> _deactivation;
    NotCopied<engine::TaskHandle> _shownWatch;
    NotCopied<std::vector<std::function<void()>>> _onHidden;
};

} // namespace Zentrix::Scripts::GUIEffects
