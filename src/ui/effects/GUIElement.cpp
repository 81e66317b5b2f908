/*
 * Plays one element's appear effects in sequence and its disappear effects together, and cuts
 * either short. The sequence is a task of whichever component starts spawn(), but each effect's
 * start task belongs to the effect, so its handle is kept here for the stop methods and the
 * settled test. OnCreate records the opacity that CancelDisappear and OnDisable restore.
 */
#include "ui/effects/GUIElement.h"

#include "engine/scene/SceneObject.h"
#include "ui/effects/ElementOpacity.h"
#include "ui/effects/GUIEffect.h"

#include <algorithm>

namespace Zentrix::Scripts::GUIEffects {

namespace {
bool IsLive(const GUIEffect* e) {
    return e && e->gameObject() && e->gameObject()->activeInHierarchy();
}
} // namespace

// The effects' tasks run on the effects' components; any component may ask after them.
void GUIElement::Prune(std::vector<engine::TaskHandle>& tasks) const {
    std::erase_if(tasks, [this](engine::TaskHandle h) { return !IsTaskRunning(h); });
}

engine::Task GUIElement::spawn() {
    return SpawnRoutine(engine::Ref<GUIElement>(this));
}

// Holds a Ref and tests it after the delay and before each effect, so the routine ends if the
// element is destroyed while it is suspended.
engine::Task GUIElement::SpawnRoutine(engine::Ref<GUIElement> self) {
    if (!self) co_return;
    co_await engine::Wait(self->secondsToWaitToStart);
    if (!self) co_return;
    // Copied because spawnEffects may change during a wait, which could invalidate the iteration.
    const auto effects = self->spawnEffects;
    for (const auto& ref : effects) {
        if (!self) co_return;
        GUIEffect* e = ref.Get();
        if (!IsLive(e)) continue;
        e->Initialize();
        engine::TaskHandle h = e->StartTask(e->startEffect());
        if (!h) continue;
        self->Prune(*self->_spawnTasks);
        self->_spawnTasks->push_back(h);
        // An effect that animates in EffectUpdate ends its start task after StartExecuting's one
        // frame, so the next effect can begin while this one still moves.
        co_await WaitForTaskEnd(h);
    }
}

void GUIElement::disappear() {
    if (disappearEffects.empty()) {
        ElementOpacity::Set(gameObject(), 0);
        return;
    }
    Prune(*_disappearTasks);
    for (const auto& ref : disappearEffects) {
        GUIEffect* e = ref.Get();
        if (!IsLive(e)) continue;
        if (engine::TaskHandle h = e->StartTask(e->startEffect())) _disappearTasks->push_back(h);
    }
}

void GUIElement::StopAll(std::vector<engine::TaskHandle>& tasks) {
    for (engine::TaskHandle h : tasks)
        StopTask(h);
    tasks.clear();
}

// Clearing the flag halts per-frame motion whose start task has already ended. Nothing is reset,
// so the element stays where it was.
void GUIElement::StopSpawnEffects() {
    for (const auto& e : spawnEffects)
        if (e) e->SetIsExecuting(false);
    StopAll(*_spawnTasks);
}

void GUIElement::StopDisappearEffects() {
    for (const auto& e : disappearEffects)
        if (e) e->SetIsExecuting(false);
    StopAll(*_disappearTasks);
}

void GUIElement::CancelDisappear() {
    StopDisappearEffects();
    ElementOpacity::Set(gameObject(), originalAlpha);
    for (const auto& e : disappearEffects)
        if (e) e->reset();
}

bool GUIElement::isSpawnSettled() const {
    // A start task may still be waiting before executing is set, and executing may outlast that
    // task, so both are tested.
    for (engine::TaskHandle h : *_spawnTasks)
        if (IsTaskRunning(h)) return false;
    return std::all_of(spawnEffects.begin(), spawnEffects.end(), [](const engine::Ref<GUIEffect>& e) {
        return !e || !e->isExecuting() || e->isLooping();
    });
}

void GUIElement::OnCreate() {
    originalAlpha = ElementOpacity::Get(gameObject());
}

void GUIElement::OnDisable() {
    StopAll(*_spawnTasks);
    StopAll(*_disappearTasks);
    // Undo the instant vanish of disappear(); the effects' resets then set their own start.
    ElementOpacity::Set(gameObject(), originalAlpha);
    for (const auto& e : spawnEffects)
        if (e) e->reset();
    for (const auto& e : disappearEffects)
        if (e) e->reset();
}

void GUIElement::OnCloned(const engine::CloneMap& map) {
    for (auto& e : spawnEffects)
        e = map.Map(e);
    for (auto& e : disappearEffects)
        e = map.Map(e);
}

} // namespace Zentrix::Scripts::GUIEffects
