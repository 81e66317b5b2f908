#pragma once
// The ads manager's companion: network waits, delayed actions and remote values. Its
// timed tasks run on the manager that owns it and end with it; a helper without an
// owner (remote values and the network check only) does not run them.
// Main thread only.
#include "analytics/FirebaseRemoteConfigController.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Scene;
class SceneObject;
} // namespace engine
class AdNetworksManager;

class AdNetworksHelper {
  public:
    // Seconds of game time between two network checks of WaitInternetConnection.
    static constexpr float INTERNET_CHECK_SECONDS = 5.0f;

    AdNetworksHelper() = default;
    explicit AdNetworksHelper(AdNetworksManager* owner) : _owner(owner) {}

    // The device reports any network reachability.
    bool isInternetConnectionAvailable() const;
    // Runs `action` at the first check (now, then every 5 s of game time) that finds a
    // connection.
    void WaitInternetConnection(std::function<void()> action);
    // Runs `action` after `delay` seconds of real time.
    void ActionDelayed(std::function<void()> action, float delay);
    // ActionDelayed by 1 s during the first second of game time after the manager's
    // unit initialisation, by 0.01 s afterwards (every SDK load and banner creation).
    void ActionDelayedMaxDepends(std::function<void()> action);
    // Whole seconds since 2017-01-01 00:00:00 UTC.
    static std::int32_t CurrentTime();
    template <class T> T GetRemote(const std::string& key, T defaultValue) const {
        return FirebaseRemoteConfigController::GetValue<T>(key, defaultValue);
    }
    bool IsRemoteUpdated() const;
    // The object in `scene` of the first loaded component whose class has that name
    // (without namespace: "AdNetworksManager", "AdNetworksGDPRInitializer"...), or nullptr.
    static engine::SceneObject* FindGameObjectOfType(engine::Scene& scene, const std::string& typeName);
    // Keeps an object named "MaxSdkCallbacks" of the caller's scene under the caller's object.
    static void FindAndProtectMaxSdkCallbacks(engine::SceneObject* caller);

  private:
    AdNetworksManager* _owner = nullptr; // the manager holds the helper as a member
};
