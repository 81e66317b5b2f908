#include "ui/effects/GUICanvas.h"

#include "engine/scene/SceneObject.h"
#include "engine/tasks/TaskScheduler.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/effects/GUIElement.h"

#include <utility>

namespace Zentrix::Scripts::GUIEffects {

namespace {
// Components of type T on `object` and below, skipping subtrees switched off with
// SetActive(false). Unlike activeInHierarchy this also holds while the tree is being
// activated (a parent's OnCreate/OnEnable runs before its children are activated).
template <class T> void CollectSwitchedOn(const engine::SceneObject* object, std::vector<T*>& out) {
    if (!object || !object->activeSelf() || object->isDestroyQueued()) return;
    for (auto* c : object->GetComponents<T>())
        out.push_back(c);
    for (auto* child : object->children())
        CollectSwitchedOn(child, out);
}
} // namespace

void GUICanvas::CollectElements() {
    std::vector<GUIElement*> found;
    CollectSwitchedOn(gameObject(), found);
    guiElements.assign(found.begin(), found.end());
}

void GUICanvas::OnCreate() {
    CollectElements();
}

void GUICanvas::OnEnable() {
    isDeactivating = false;
    StopAllDisappearEffects();
    SpawnElements();
}

void GUICanvas::OnDisable() {
    // Only the component was switched off: its tasks go on.
    if (gameObject()->activeInHierarchy()) return;
    // The object was hidden; by other means than the deactivation, its callbacks are dropped.
    isDeactivating = false;
    _onHidden->clear();
}

void GUICanvas::activateCanvas(std::function<void()> onShown) {
    const bool interruptsHide = isDeactivating;
    isDeactivating = false;
    StopTask(*_deactivation);
    *_deactivation = 0;
    _onHidden->clear();
    gameObject()->SetActive(true);
    if (interruptsHide) {
        for (auto& e : guiElements)
            if (e) e->CancelDisappear();
    } else {
        StopAllDisappearEffects();
    }
    SpawnElements();
    StopTask(*_shownWatch);
    *_shownWatch = onShown ? StartTask(NotifyWhenShown(std::move(onShown))) : 0;
}

void GUICanvas::deactivateCanvas(std::function<void()> onHidden) {
    if (!gameObject()->activeInHierarchy()) {
        gameObject()->SetActive(false);
        if (onHidden) onHidden();
        return;
    }
    if (onHidden) _onHidden->push_back(std::move(onHidden));
    if (isDeactivating && IsTaskRunning(*_deactivation)) return;
    isDeactivating = true;
    StopTask(*_shownWatch);
    *_shownWatch = 0;
    *_deactivation = StartTask(Deactivating());
}

engine::Task GUICanvas::Deactivating() {
    SetButtonsInteractable(false);
    // A screen on its way out takes no touch: what lies below is reachable at once.
    SetBlocksTouches(false);
    StopAllSpawnEffects();
    for (auto& e : guiElements)
        if (e) e->disappear();
    co_await engine::Wait(secondsToWaitBeforeDeactivating);
    auto callbacks = std::move(*_onHidden);
    _onHidden->clear();
    isDeactivating = false;
    gameObject()->SetActive(false);
    // This task ends with the hide; it still runs to the end of this step.
    for (auto& cb : callbacks)
        cb();
}

engine::Task GUICanvas::NotifyWhenShown(std::function<void()> onShown) {
    do {
        co_await engine::NextFrame();
    } while (!IsSpawnSettled());
    onShown();
}

void GUICanvas::SpawnElements() {
    SetButtonsInteractable(true);
    SetBlocksTouches(true);
    for (engine::TaskHandle h : *_spawnTasks)
        StopTask(h);
    _spawnTasks->clear();
    for (auto& e : guiElements) {
        if (!e) continue;
        e->StopSpawnEffects();
        if (engine::TaskHandle h = StartTask(e->spawn())) _spawnTasks->push_back(h);
    }
}

void GUICanvas::StopAllSpawnEffects() {
    for (engine::TaskHandle h : *_spawnTasks)
        StopTask(h);
    _spawnTasks->clear();
    for (auto& e : guiElements)
        if (e) e->StopSpawnEffects();
}

void GUICanvas::StopAllDisappearEffects() {
    for (auto& e : guiElements)
        if (e) e->StopDisappearEffects();
}

void GUICanvas::SetBlocksTouches(bool blocks) {
    auto* group = GetComponent<engine::ui::CanvasGroup>();
    if (!group && blocks) return; // nothing was switched off
    if (!group) group = gameObject()->AddComponent<engine::ui::CanvasGroup>();
    group->blocksRaycasts = blocks;
}

void GUICanvas::SetButtonsInteractable(bool interactable) {
    std::vector<engine::ui::Button*> buttons;
    CollectSwitchedOn(gameObject(), buttons);
    for (auto* b : buttons)
        b->interactable = interactable;
}

bool GUICanvas::IsSpawnSettled() const {
    for (engine::TaskHandle h : *_spawnTasks)
        if (IsTaskRunning(h)) return false;
    for (auto& e : guiElements)
        if (e && !e->isSpawnSettled()) return false;
    return true;
}

void GUICanvas::OnCloned(const engine::CloneMap& map) {
    for (auto& e : guiElements)
        e = map.Map(e);
}

} // namespace Zentrix::Scripts::GUIEffects
