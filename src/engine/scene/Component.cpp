/*
 * Implements the class numbering behind Component::As, the enabling and disabling of components,
 * and the tasks they own. SetEnabled keeps the scene's live list and the OnEnable and OnDisable
 * calls in step through _live. Tasks run in the current TaskScheduler, while the component keeps
 * their handles so that it can stop them together.
 */
#include "engine/scene/Component.h"

#include "engine/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/tasks/TaskScheduler.h"

#include <mutex>
#include <typeindex>

namespace engine {

namespace detail {

namespace {
std::mutex g_typesMutex;
std::atomic<int> g_nextQuery{0};
std::atomic<signed char> g_isA[TYPE_TABLE_SIZE][TYPE_TABLE_SIZE];
} // namespace

// Numbers classes from 0 in the order met. Once 512 are known, a new one gets -1 and As uses
// dynamic_cast every time.
int DynamicTypeIndex(const std::type_info& type) {
    static std::unordered_map<std::type_index, int> indices;
    std::lock_guard lock(g_typesMutex);
    auto it = indices.find(type);
    if (it != indices.end()) return it->second;
    const int next = static_cast<int>(indices.size());
    if (next >= TYPE_TABLE_SIZE) return -1;
    // The table starts as zeros, which would mean "no", so the new class's column becomes unknown
    // before its number is given out.
    for (auto& row : g_isA)
        row[next].store(-1, std::memory_order_relaxed);
    indices.emplace(type, next);
    return next;
}

int NewQueryIndex() {
    const int q = g_nextQuery.fetch_add(1);
    return q < TYPE_TABLE_SIZE ? q : -1;
}

std::atomic<signed char>* IsACell(int query, int dynamicType) {
    if (query < 0 || dynamicType < 0) return nullptr;
    return &g_isA[query][dynamicType];
}

} // namespace detail

Component::~Component() {
    _token->alive = false;
}

// Needs an owning object, unlike name(), which returns an empty string without one.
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
    // The flag is stored even when no hook may run now.
    if (!_object || !_object->activeInHierarchy() || isDestroyed()) return;
    Scene* scene = _object->scene();
    if (enabled && !_live) {
        // Set before OnEnable, so that disabling from inside that hook takes the other branch.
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
    // Forgets finished tasks, so the list does not grow with every start.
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
    // Takes the list away first, so that the loop is unaffected if stopping a task changes _tasks.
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
