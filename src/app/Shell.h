#pragma once
// The composition root of the shell: creates the shell's persistent managers and runs
// the launch as one task that starts every step before the first frame, then publishes
// each step in turn (the "launch" state key) while it awaits the step's condition:
//   consent decided -> VPN gate passed -> ads manager initialised (through the
//   initializer chain) -> analytics and remote values started -> the game scene up
//   (a saved game restored, or the main menu).
// No manager starts another: each waits, from creation, for the launch to start it, so
// the order in which they are created does not matter. The managers are created
// explicitly, once per run, while the game scene is being built (inside its activation
// hold); SingletonMono<T>::instance() then finds them.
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

    // The start of each step, as the launch makes it: each starts what the run has of
    // its step (nothing that the run lacks) and a second call does nothing more.
    //   consent:    the consent port listens for the mediation SDK, then the SDK starts
    //   vpnGate:    the VPN gate covers the game and tests
    //   adsManager: the initializer chain follows the VPN test and the consent port's
    //               advertising answer
    //   analytics:  the analytics SDK is brought up
    // The game step has nothing to start: the game scene starts itself.
    static void StartConsent();
    static void StartVpnGate();
    static void StartAdsChain();
    static void StartAnalytics();

    // The condition each step of the launch awaits.
    static bool IsConsentDecided();
    static bool IsVpnGatePassed();
    static bool IsAdsManagerInitialized();
    static bool IsAnalyticsStarted();
    static bool IsGameSceneUp();

  private:
    engine::Task Launch();
    static engine::Task Until(bool (*condition)());

    LaunchStep _step = LaunchStep::consent;
    int _stateHandle = 0;
};
