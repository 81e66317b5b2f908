// The composition root: the launch's steps, the managers it makes, a reload.
#include "game/GameFixture.h"

#include "ShellFakes.h"
#include "ads/AdNetworksInitializers.h"
#include "analytics/FirebaseInitializer.h"
#include "analytics/FirebaseRemoteConfigController.h"
#include "analytics/NetworkStatsSender.h"
#include "app/Shell.h"
#include "consent/GDPRConsent.h"
#include "engine/net/Network.h"
#include "engine/sdk/ads/MaxSdkStandIn.h"
#include "engine/sdk/analytics/AnalyticsStandIn.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "prompts/RateUsPopupController.h"

#include <optional>

namespace game_test {
namespace {

using Step = Shell::LaunchStep;

class ShellTest : public GameFixture {
  public:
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
    consent.decided = false;
    LoadGame();
    EXPECT_EQ(consent.starts, 0) << "the launch starts the consent with the first frame";
    h->Frames(10);
    ASSERT_NE(Shell::instance(), nullptr);
    EXPECT_EQ(Shell::instance()->launchStep(), Step::consent);
    EXPECT_EQ(consent.starts, 1) << "the consent in force is started, through its port";
    EXPECT_FALSE(GDPRConsent::instance()->isDecided()) << "the component the fake replaces is not started";
    consent.decided = true;
    h->Seconds(3.5);
    EXPECT_EQ(Shell::instance()->launchStep(), Step::done);
    EXPECT_STREQ(Shell::LaunchStepName(Shell::instance()->launchStep()), "done");
    LoadGame(); // a reload finds the launch done and starts nothing again
    h->Frames(10);
    EXPECT_EQ(consent.starts, 1);
}

// Each step of the launch holds it while its condition does not hold, names itself in
// the meantime, and lets the launch run through once its condition holds.
struct HeldStep {
    const char* label;
    Step step;
    void (*hold)(class LaunchStepTest&);    // before the first frame
    void (*release)(class LaunchStepTest&); // while held
};

void PrintTo(const HeldStep& s, std::ostream* os) {
    *os << s.label;
}

class LaunchStepTest : public ShellTest, public ::testing::WithParamInterface<HeldStep> {
  public:
    std::optional<testing_support::FakeConsentState> consent;
    static inline bool adsChainGo = true;

    void TearDown() override {
        ShellTest::TearDown();
        consent.reset();
        adsChainGo = true;
        engine::Network::Configure(true, {});
        engine::sdk::NativeDialogsStandIn::Instance().Reset();
        engine::sdk::AnalyticsStandIn::Instance().Reset();
        engine::sdk::MaxSdkStandIn::Instance().Reset();
        engine::sdk::MaxSdkStandIn::Instance().Configure({});
    }
    using ShellTest::LoadGame;
    void DropGameManager() { h->scene().Destroy(gm().gameObject()); }
    void Seconds(double s) { h->Seconds(s); }
};

TEST_P(LaunchStepTest, HoldsTheLaunchUntilItsConditionHolds) {
    const HeldStep& c = GetParam();
    LoadGame();
    c.hold(*this);
    h->Seconds(8);
    ASSERT_NE(Shell::instance(), nullptr);
    EXPECT_STREQ(Shell::LaunchStepName(Shell::instance()->launchStep()), Shell::LaunchStepName(c.step));
    c.release(*this);
    for (int i = 0; i < 600 && Shell::instance()->launchStep() != Step::done; ++i)
        h->Frames(1);
    EXPECT_EQ(Shell::instance()->launchStep(), Step::done);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LaunchStepTest,
    ::testing::Values(
        HeldStep{"consentUnanswered", Step::consent,
                 [](LaunchStepTest& t) { t.consent.emplace().decided = false; },
                 // The answers come as the consent component gives them: with their events.
                 [](LaunchStepTest& t) { t.consent->Answer(true, true); }},
        // A VPN and no network: the gate's no-internet message, whose "Ok" asks again.
        HeldStep{"vpnGateNoInternet", Step::vpnGate,
                 [](LaunchStepTest&) { engine::Network::Configure(false, {"tun0"}); },
                 [](LaunchStepTest&) {
                     engine::Network::Configure(true, {});
                     EXPECT_TRUE(engine::sdk::NativeDialogsStandIn::Instance().Press("Ok"));
                 }},
        // The gate passed, but the initializer chain's first link holds the manager.
        HeldStep{"adsChainVpnLinkHeld", Step::adsManager,
                 [](LaunchStepTest&) {
                     LaunchStepTest::adsChainGo = false;
                     AdNetworksManagerVpnInitializer::SetVpnTest([] { return LaunchStepTest::adsChainGo; });
                 },
                 [](LaunchStepTest&) { LaunchStepTest::adsChainGo = true; }},
        // The analytics SDK's dependency check keeps failing (retried every 3 s).
        HeldStep{"analyticsDependenciesFailing", Step::analytics,
                 [](LaunchStepTest&) {
                     engine::sdk::AnalyticsStandInConfig failing;
                     failing.finalStatus = engine::sdk::DependencyStatus::unavailableOther;
                     engine::sdk::AnalyticsStandIn::Instance().Configure(failing);
                 },
                 [](LaunchStepTest&) { engine::sdk::AnalyticsStandIn::Instance().Configure({}); }},
        // The consent is decided (a fake's), the gate and the chain pass, but the
        // mediation SDK takes 15 s to initialise: the manager waits for it.
        HeldStep{"adsSdkNotInitialised", Step::adsManager,
                 [](LaunchStepTest& t) {
                     t.consent.emplace();
                     auto config = engine::sdk::MaxSdkStandIn::Instance().config();
                     config.initSeconds = 15;
                     engine::sdk::MaxSdkStandIn::Instance().Configure(config);
                 },
                 [](LaunchStepTest&) {}},
        // The analytics SDK's dependency check takes 60 s of engine time: still held
        // 58 s in, up (and the launch through) within the next 10 s.
        HeldStep{"analyticsDownFor60s", Step::analytics,
                 [](LaunchStepTest&) {
                     engine::sdk::AnalyticsStandInConfig slow;
                     slow.checkSeconds = 60;
                     engine::sdk::AnalyticsStandIn::Instance().Configure(slow);
                 },
                 [](LaunchStepTest& t) {
                     t.Seconds(50);
                     EXPECT_EQ(Shell::instance()->launchStep(), Step::analytics);
                     EXPECT_FALSE(FirebaseInitializer::instanceIfAny()->isFirebaseInitialized());
                 }},
        // The game scene lost its game manager; a reload brings one.
        HeldStep{"gameManagerGone", Step::game, [](LaunchStepTest& t) { t.DropGameManager(); },
                 [](LaunchStepTest& t) { t.LoadGame(); }}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace game_test
