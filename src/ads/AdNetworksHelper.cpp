/*
 * Runs ad actions later, either once the network is reachable or after a real-time delay, and
 * answers small lookups about time, remote values and scene objects. The delayed actions become
 * tasks started on the owning manager, so without an owner the action is dropped and not called.
 * The other lookups need no owner.
 */
#include "ads/AdNetworksHelper.h"

#include "core/SingletonMono.h"

#include "ads/AdNetworksManager.h"
#include "engine/net/Network.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"

#include <chrono>

namespace {

// The action is taken by value because the coroutine outlives the call that started it. The local
// helper has no owner and serves for the network check alone.
engine::Task WaitInternet(std::function<void()> action) {
    AdNetworksHelper helper;
    while (!helper.isInternetConnectionAvailable())
        co_await engine::Wait(AdNetworksHelper::INTERNET_CHECK_SECONDS);
    action();
}

engine::Task DelayedReal(std::function<void()> action, float delay) {
    co_await engine::WaitReal(delay);
    action();
}

} // namespace

bool AdNetworksHelper::isInternetConnectionAvailable() const {
    return engine::Network::IsReachable();
}

void AdNetworksHelper::WaitInternetConnection(std::function<void()> action) {
    if (_owner) _owner->StartTask(WaitInternet(std::move(action)));
}

void AdNetworksHelper::ActionDelayed(std::function<void()> action, float delay) {
    if (_owner) _owner->StartTask(DelayedReal(std::move(action), delay));
}

void AdNetworksHelper::ActionDelayedMaxDepends(std::function<void()> action) {
    // For example, 0.4 s after the units started the delay is 1 s; 3 s after, it is 0.01 s.
    const float d = _owner && _owner->secondsAfterInit() < 1.0f ? 1.0f : 0.01f;
    ActionDelayed(std::move(action), d);
}

std::int32_t AdNetworksHelper::CurrentTime() {
    using namespace std::chrono;
    const auto epoch2017 = sys_days{year{2017} / January / 1};
    // 2017-01-02 00:00:00 UTC gives 86400; signed 32-bit seconds last about 68 years from the
    // epoch.
    return static_cast<std::int32_t>(duration_cast<seconds>(engine::UtcClock::Now() - epoch2017).count());
}

bool AdNetworksHelper::IsRemoteUpdated() const {
    auto* remote = FirebaseRemoteConfigController::instance();
    return remote && remote->isUpdated();
}

engine::SceneObject* AdNetworksHelper::FindGameObjectOfType(engine::Scene& scene,
                                                            const std::string& typeName) {
    if (typeName.empty()) return nullptr;
    for (auto* c : scene.FindAll<engine::Component>())
        if (core_detail::SimpleTypeName(typeid(*c)) == typeName)
            return scene.FindAny(c->gameObject()->name());
    return nullptr;
}

void AdNetworksHelper::FindAndProtectMaxSdkCallbacks(engine::SceneObject* caller) {
    engine::Scene* scene = caller ? caller->scene() : nullptr;
    if (!scene) return;
    // The caller itself may bear this name, and an object must not become its own parent.
    if (auto* callbacks = scene->FindAny("MaxSdkCallbacks"); callbacks && callbacks != caller)
        callbacks->transform.SetParent(&caller->transform);
}
