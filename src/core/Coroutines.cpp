/*
 * Runs engine tasks on one shared HelperMono component. ActionDelayed and CoroutineExtended::Start
 * both go through StartCoroutine, which secures a host and hands it the task; the returned handle
 * is the key for IsRunning and StopCoroutine. CoroutineExtended adds a flag that its task body
 * sets and clears, and Start and Stop check it first.
 */
#include "core/Coroutines.h"

#include "core/HelperMono.h"
#include "engine/Log.h"

namespace {
// Both parameters are taken by value, so the coroutine frame owns them across the wait.
engine::Task Waiting(std::function<void()> action, float delay) {
    if (delay != 0)
        co_await engine::Wait(delay);
    else
        co_await engine::NextFrame();
    if (action) action();
}
} // namespace

void Coroutines::CheckHelperMono() {
    if (HelperMono::instance()) return;
    auto* scene = engine::Scene::Current();
    if (!scene) return;
    // instance() normally makes the host itself; this covers the frame in which one was destroyed,
    // when it returns null. The new component registers itself through SingletonMono::Init.
    scene->CreateObject("MonoHelper")->AddComponent<HelperMono>();
}

engine::TaskHandle Coroutines::ActionDelayed(std::function<void()> action, float delay) {
    return StartCoroutine(Waiting(std::move(action), delay));
}

engine::TaskHandle Coroutines::StartCoroutine(engine::Task routine) {
    CheckHelperMono();
    HelperMono* host = HelperMono::instance();
    if (!host) {
        engine::LogError("Coroutines: no task host could be made");
        return 0;
    }
    return host->StartTask(std::move(routine));
}

void Coroutines::StopCoroutine(engine::TaskHandle routine) {
    CheckHelperMono();
    if (HelperMono* host = HelperMono::instance()) host->StopTask(routine);
}

bool Coroutines::IsRunning(engine::TaskHandle routine) {
    HelperMono* host = HelperMono::instance();
    return host && host->IsTaskRunning(routine);
}

engine::SceneObject* Coroutines::Helper() {
    CheckHelperMono();
    HelperMono* host = HelperMono::instance();
    return host ? host->gameObject() : nullptr;
}

Coroutines::CoroutineExtended::CoroutineExtended(std::function<engine::Task()> factory, bool isRun)
    : _enumerator(std::move(factory)) {
    if (isRun) Start();
}

Coroutines::CoroutineExtended::~CoroutineExtended() {
    // Running() uses this object's members, so its task must not outlive the object.
    if (_task && Coroutines::IsRunning(_task)) Coroutines::StopCoroutine(_task);
}

void Coroutines::CoroutineExtended::Start() {
    if (_isRunning) {
        engine::LogInfo("Coroutine is running now! Can't start!");
        return;
    }
    _task = Coroutines::StartCoroutine(Running());
}

engine::Task Coroutines::CoroutineExtended::Running() {
    if (_isRunning) co_return;
    _isRunning = true;
    // The factory stays in the member while its task runs, which keeps a lambda's captures alive.
    if (_enumerator) co_await _enumerator();
    _isRunning = false;
}

void Coroutines::CoroutineExtended::Stop() {
    if (!_isRunning) {
        engine::LogInfo("Coroutine is not running! Can't stop!");
        return;
    }
    Coroutines::StopCoroutine(_task);
    _task = 0;
    // Reset by hand, since a stopped body does not reach its own reset.
    _isRunning = false;
    engine::LogInfo("Coroutine stopped!");
}
