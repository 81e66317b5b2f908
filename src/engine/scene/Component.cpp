#include "engine/scene/Component.h"

#include "engine/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/tasks/TaskScheduler.h"

namespace engine {

Component::~Component() {
    _token->alive = false;
}

Transform& Component::transform() const {
    return _object->transform;
}

const std::string& Component::name() const {
    static const std::string empty;
    return _object ? _object->name() : empty;
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _object && _object->activeInHierarchy() && !isDestroyed();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!_object || !_object->activeInHierarchy() || isDestroyed()) return;
    Scene* scene = _object->scene();
    if (enabled && !_live) {
        _live = true;
        scene->AddLive(this);
        OnEnable();
        if (!_started) scene->QueueStart(this);
    } else if (!enabled && _live) {
        _live = false;
        scene->RemoveLive(this);
        OnDisable();
    }
}

TaskHandle Component::StartTask(Task task) {
    auto* s = TaskScheduler::Current();
    if (!s) {
        LogError("StartTask: no engine is running");
        return 0;
    }
    if (!_object || !_object->activeInHierarchy() || isDestroyed()) {
        LogWarning("A task could not be started because the object '" + name() + "' is inactive");
        return 0;
    }
    std::erase_if(_tasks, [s](TaskHandle h) { return !s->IsRunning(h); });
    TaskHandle h = s->Start(std::move(task), this);
    if (h) _tasks.push_back(h);
    return h;
}

void Component::StopTask(TaskHandle handle) {
    if (!handle) return;
    if (auto* s = TaskScheduler::Current()) s->Stop(handle);
    std::erase(_tasks, handle);
}

void Component::StopAllTasks() {
    auto* s = TaskScheduler::Current();
    auto tasks = std::move(_tasks);
    _tasks.clear();
    if (!s) return;
    for (TaskHandle h : tasks)
        s->Stop(h);
}

bool Component::IsTaskRunning(TaskHandle handle) const {
    auto* s = TaskScheduler::Current();
    return s && handle && s->IsRunning(handle);
}

} // namespace engine
