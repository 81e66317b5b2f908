// The composition root: the launch's steps, the managers it makes, a reload.
#include "game/GameFixture.h"

#include "ShellFakes.h"
#include "analytics/FirebaseInitializer.h"
#include "analytics/FirebaseRemoteConfigController.h"
#include "analytics/NetworkStatsSender.h"
#include "app/Shell.h"
#include "consent/GDPRConsent.h"
#include "prompts/RateUsPopupController.h"

namespace game_test {
namespace {

using Step = Shell::LaunchStep;

// Holds the one engine of a test in h. LoadGame registers and loads the scene, and Count tells how
// many objects of a type the scene holds, which exposes a duplicate that instance() alone would
// hide.
class ShellTest : public GameFixture {
  protected:
    void LoadGame() {
        RegisterGameScene();
        // The engine is made on the first call and kept on later ones, so a second LoadGame is a
        // reload inside the running program. A new engine here would destroy the shell whose
        // survival is being tested.
        if (!h) h = std::make_unique<testing_support::HeadlessEngine>();
        ASSERT_TRUE(h->scene().LoadSceneNow("Game"));
    }
    template <class T> size_t Count() { return h->scene().FindAll<T>().size(); }
};

TEST_F(ShellTest, TheLaunchRunsThroughItsStepsBeforeTheFirstFrameAndAReloadKeepsTheShell) {
    LoadGame();
    Shell* shell = Shell::instance();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->launchStep(), Step::consent) << "nothing runs before the first frame";
    // These pointers are kept so that after the reload each manager can be compared with the one
    // made at launch.
    auto* remote = FirebaseRemoteConfigController::instance();
    auto* stats = NetworkStatsSender::instance();
    auto* rate = RateUsPopupController::instance();
    auto* analytics = FirebaseInitializer::instance();
    ASSERT_TRUE(remote && stats && rate && analytics && AdNetworksManager::instance());
    ASSERT_NE(GDPRConsent::instance(), nullptr);
    h->Frames(1);
    EXPECT_EQ(shell->launchStep(), Step::consent) << "the consent waits for the mediation SDK to start";
    h->Seconds(3.7);
    EXPECT_EQ(shell->launchStep(), Step::done);
    EXPECT_TRUE(AdNetworksManager::instance()->isInitialized());
    EXPECT_EQ(gm().gameState, GameManager::GameState::menu);

    LoadGame(); // the home button reloads the scene
    h->Frames(1);
    EXPECT_EQ(Shell::instance(), shell);
    EXPECT_EQ(shell->launchStep(), Step::done);
    EXPECT_EQ(FirebaseRemoteConfigController::instance(), remote);
    EXPECT_EQ(NetworkStatsSender::instance(), stats);
    EXPECT_EQ(RateUsPopupController::instance(), rate);
    EXPECT_EQ(FirebaseInitializer::instance(), analytics);
    // A reload could add a second object and still leave instance() pointing at the first, so the
    // objects are counted too.
    EXPECT_EQ(Count<Shell>(), 1u);
    EXPECT_EQ(Count<FirebaseRemoteConfigController>(), 1u);
    EXPECT_EQ(Count<NetworkStatsSender>(), 1u);
}

TEST_F(ShellTest, AnUndecidedConsentHoldsTheLaunchAtItsFirstStep) {
    testing_support::FakeConsentState consent;
    // Set before LoadGame, so the launch finds the consent undecided from its first frame and has
    // to stay at that step for the ten frames.
    consent.decided = false;
    LoadGame();
    h->Frames(10);
    ASSERT_NE(Shell::instance(), nullptr);
    EXPECT_EQ(Shell::instance()->launchStep(), Step::consent);
    consent.decided = true;
    h->Seconds(3.5);
    EXPECT_EQ(Shell::instance()->launchStep(), Step::done);
    EXPECT_STREQ(Shell::LaunchStepName(Shell::instance()->launchStep()), "done");
}

} // namespace
} // namespace game_test
