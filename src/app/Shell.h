#pragma once
// The composition root of the shell: creates the shell's persistent managers and runs
// the launch as one task that awaits one condition per step:
//   consent decided -> VPN gate passed -> ads manager initialised (through the
//   initializer chain) -> analytics and remote values started -> the game scene up
//   (a saved game restored, or the main menu).
// The managers are created explicitly, once per run, while the game scene is being
// built (inside its activation hold); SingletonMono<T>::instance() then finds them.
// A reload of the game scene finds everything in place and the launch does not run
// again. Persistent singleton; main thread only.
#include "core/SingletonMono.h"
#include "engine/tasks/Task.h"

namespace engine {
class Scene;
}

class Shell : public SingletonMono<Shell> {
  public:
    enum class LaunchStep { consent, vpnGate, adsManager, analytics, game, done };
    // "consent", "vpnGate", "adsManager", "analytics", "game", "done".
    static const char* LaunchStepName(LaunchStep step);

    // Creates whatever of the shell is missing in `scene` (the game scene, being
    // built: its activation must be held) and, on the first call of the run, the
    // Shell itself, whose launch starts before the scene's first frame.
    static void Compose(engine::Scene& scene);

    // The step the launch waits on now; `done` once it has run through.
    LaunchStep launchStep() const { return _step; }

    void OnStart() override;
    void OnDestroy() override;

    // The condition each step of the launch awaits.
    static bool IsConsentDecided();
    static bool IsVpnGatePassed();
    static bool IsAdsManagerInitialized();
    static bool IsAnalyticsStarted();
    static bool IsGameSceneUp();

  private:
    engine::Task Launch();
    engine::Task Await(LaunchStep step, bool (*condition)());

    LaunchStep _step = LaunchStep::consent;
    int _stateHandle = 0;
};
