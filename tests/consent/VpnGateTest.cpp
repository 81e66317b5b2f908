// The VPN gate and the advertising identifier in the program's own game scene (with
// the shell), against the development stats server on loopback.
#include "game/GameFixture.h"

#include "StatsServerProcess.h"
#include "app/Shell.h"
#include "consent/GAIDGetter.h"
#include "consent/VpnCheckerController.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/sdk/gaid/GaidPluginStandIn.h"
#include "engine/time/Time.h"
#include "prompts/MobileNativePopupsController.h"

#include <fstream>
#include <functional>

namespace game_test {
namespace {

using engine::sdk::GaidPluginStandIn;
using engine::sdk::NativeDialogsStandIn;
using testing_support::StatsServer;

// A fixed identifier, so the request's whole address can be compared.
constexpr const char* GAID = "3f2b8c1e-9a4d-4e6f-8b21-7c5d0e9a1b34";

// Every run starts through LoadGame, which clears what an earlier run left in static state.
// Waiting is done in game time by stepping frames, and DialogMessage shows what the player would
// be reading.
class VpnGateTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The number after the identifier is how many requests fail before one succeeds: none by
        // default, while tests of the retry configure 1 or 2.
        GaidPluginStandIn::Instance().Configure({GAID, 0, 0.1});
        engine::Platform::Configure({"com.zentrix.game", {}, false});
    }
    void TearDown() override {
        // The scene goes first, so its objects are gone before the HTTP client and the plugin they
        // use are shut down.
        h.reset();
        engine::Network::Configure(true, {});
        NativeDialogsStandIn::Instance().Reset();
        engine::HttpClient::Shutdown();
        GaidPluginStandIn::Instance().Shutdown();
        GAIDGetter::ResetState();
        engine::Platform::Reset();
        GameFixture::TearDown();
    }
    // A new run of the program's game scene, its shell included.
    void LoadGame(const std::vector<std::string>& interfaces, bool reachable = true) {
        h.reset();
        NativeDialogsStandIn::Instance().Reset();
        // The identifier is held statically. If it stayed known from an earlier run, the gate
        // would not have to wait for it and the queue tests would prove nothing.
        GAIDGetter::ResetState();
        // Clears the quit request that dismissing a warning leaves behind; without this the next
        // case would start with quitting already requested.
        engine::Platform::Reset();
        engine::Network::Configure(reachable, interfaces);
        RegisterGameScene();
        h = std::make_unique<testing_support::HeadlessEngine>();
        ASSERT_TRUE(h->scene().LoadSceneNow("Game"));
    }
    VpnCheckerController& gate() { return *VpnCheckerController::instance(); }
    // Steps frames until `done` holds, at most `seconds` of game time; false if it never did.
    bool Until(const std::function<bool()>& done, double seconds) {
        // Sixty frames make a second of game time, so 3 s is at most 180 frames. The condition is
        // tested before each frame and once more after the last, so a result from the final frame
        // still counts.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            h->Frames(1);
        }
        return done();
    }
    std::string DialogMessage() {
        auto top = NativeDialogsStandIn::Instance().Topmost();
        // An empty text stands for "no dialog is open", and the waits below rely on that.
        return top ? top->message : "";
    }
    bool DialogShows(const char* message) { return DialogMessage() == message; }
};

TEST_F(VpnGateTest, WithoutAVpnTheOverlayCoversTheStartAndFadesOnceTheIdentifierIsKnown) {
    StatsServer server;
    VpnCheckerController::SetStatsBaseUrl(server.Url("/"));
    // Each name resembles the VPN interface without containing "tun0", so none may trigger the
    // access check.
    LoadGame({"eth0", "tun1", "utun", "tun"});
    std::vector<bool> changes;
    h->Frames(1);
    gate().onTestPassedChanged.Subscribe([&](bool v) { changes.push_back(v); });
    EXPECT_FALSE(gate().isTestPassed());
    EXPECT_TRUE(gate().isOverlayActive()) << "covers the game from the first frame";
    EXPECT_FALSE(Shell::IsVpnGatePassed()) << "the launch waits at its VPN step";
    h->Seconds(1.8);
    EXPECT_FALSE(gate().isTestPassed()) << "the first check runs 2 s after the start";
    ASSERT_TRUE(Until([&] { return gate().isTestPassed(); }, 1));
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_TRUE(gate().isOverlayActive()) << "fading out";
    // Slightly longer than the fade: 1/8 s is 0.125 s, and the frames add up to 0.15 s.
    h->Seconds(0.15);
    EXPECT_FALSE(gate().isOverlayActive()) << "a fade takes 1/8 s";
    EXPECT_EQ(gate().requestCount(), 0);
    EXPECT_EQ(server.Requests().size(), 0u) << "no VPN, no access check";
    EXPECT_TRUE(Until([] { return Shell::instance()->launchStep() == Shell::LaunchStep::done; }, 3));

    // Returning to the app runs the whole check again (here, with the identifier known
    // and no VPN, within the call); the overlay does not stay.
    h->engine.SetFocused(false);
    h->Frames(2);
    h->engine.SetFocused(true);
    // Compared without stepping a frame after the focus returns, which proves that the result was
    // withdrawn and given again inside the call.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Until([&] { return gate().isTestPassed() && !gate().isOverlayActive(); }, 0.3));
    // A tap on the overlay does the same.
    gate()._CheckOnRestore();
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_TRUE(Until([&] { return gate().isTestPassed() && !gate().isOverlayActive(); }, 0.3));
    // Long enough for a delayed repeat of the check to show itself by raising the overlay again.
    h->Seconds(6);
    EXPECT_TRUE(gate().isTestPassed());
    EXPECT_FALSE(gate().isOverlayActive());
}

TEST_F(VpnGateTest, InterfaceNamesContainingTun0CountAsAVpn) {
    // The match is a case-sensitive search within the name: "xtun0" counts and "TUN0" does not.
    for (auto [name, vpn] : {std::pair{"tun0", true},
                             {"xtun0", true},
                             {"tun0-vpn", true},
                             {"tun1", false},
                             {"tun", false},
                             {"TUN0", false}}) {
        engine::Network::Configure(true, {name});
        EXPECT_EQ(VpnCheckerController::IsVpnPresent(), vpn) << name;
    }
    engine::Network::Configure(true, {});
    VpnCheckerController::SetStatsBaseUrl("http://127.0.0.1:9/base/");
    // The identifier is escaped, so it cannot add a parameter of its own: & becomes %26, = becomes
    // %3D and the space %20. The path of the base address is kept in front of "c/s".
    EXPECT_EQ(VpnCheckerController::GetRequestURI("ab&gaid=x y"),
              "http://127.0.0.1:9/base/c/s?package=com.zentrix.game&gaid=ab%26gaid%3Dx%20y");
    EXPECT_EQ(VpnCheckerController::GetRequestURI(GAID),
              std::string("http://127.0.0.1:9/base/c/s?package=com.zentrix.game&gaid=") + GAID);
}

// Every answer of the access check ends in play or in the gate's message; never a
// hang, never a crash. The server is on loopback, steered by its fault switches.
TEST_F(VpnGateTest, EveryAccessCheckAnswerEndsInPlayOrInAMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> serverArgs;
        bool serverDown;
        bool reachable;
        const char* message; // nullptr: the test passes
    };
    const Case cases[] = {
        {"allowed", {}, false, true, nullptr},
        {"denied", {"--deny"}, false, true, VpnCheckerController::_MSG_TEXT},
        {"http 500", {"--status", "500"}, false, true, VpnCheckerController::_MSG_TEXT},
        {"not json", {"--body", "not-json"}, false, true, VpnCheckerController::_MSG_TEXT},
        {"closed early", {"--body", "close-early"}, false, true, VpnCheckerController::_MSG_TEXT},
        {"endless body", {"--body", "endless"}, false, true, VpnCheckerController::_MSG_TEXT},
        {"server down", {}, true, true, VpnCheckerController::_MSG_TEXT},
        {"no network", {}, false, false, VpnCheckerController::_MSG_NO_INTERNET_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatsServer server(c.serverArgs);
        ASSERT_GT(server.port(), 0);
        const std::string base = server.Url("/");
        if (c.serverDown) server.Stop();
        VpnCheckerController::SetStatsBaseUrl(base);
        LoadGame({"tun0"}, c.reachable);
        // (The wait is in game time; a transfer in flight keeps frames at the wall clock's pace.)
        ASSERT_TRUE(Until([&] { return gate().isTestPassed() || !DialogMessage().empty(); }, 8));
        if (!c.message) {
            EXPECT_TRUE(gate().isTestPassed());
            auto requests = server.Requests();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0]["headers"]["vd"], "true");
            EXPECT_EQ(requests[0]["target"], std::string("/c/s?package=com.zentrix.game&gaid=") + GAID);
            continue;
        }
        EXPECT_EQ(DialogMessage(), c.message);
        EXPECT_FALSE(gate().isTestPassed());
        EXPECT_TRUE(gate().isOverlayActive());
        EXPECT_EQ(gate().requestCount(), c.reachable ? 1 : 0);
        if (!c.reachable) continue;
        // Try Again asks the server anew 0.5 s of game time later, within a few frames
        // (the warning does not come back before); dismissing the warning quits.
        EXPECT_EQ(NativeDialogsStandIn::Instance().Topmost()->buttons,
                  std::vector<std::string>{VpnCheckerController::_MSG_BTN});
        // Pressed once two seconds have passed since the first check, the least time
        // between two checks, so what is measured is the retry's own half second.
        h->Frames(120);
        ASSERT_TRUE(NativeDialogsStandIn::Instance().Press(VpnCheckerController::_MSG_BTN));
        const double pressed = engine::Time::timeAsDouble();
        ASSERT_TRUE(Until([&] { return gate().requestCount() == 2; }, 2));
        const double delay = engine::Time::timeAsDouble() - pressed;
        EXPECT_GE(delay, 0.5 - 1e-4);
        EXPECT_LE(delay, 0.5 + 3.0 / 60) << "three frames at most after the half second";
        EXPECT_TRUE(DialogMessage().empty());
        ASSERT_TRUE(Until([&] { return !DialogMessage().empty(); }, 6));
        EXPECT_EQ(gate().requestCount(), 2);
        EXPECT_FALSE(engine::Platform::IsQuitRequested());
        ASSERT_TRUE(NativeDialogsStandIn::Instance().Dismiss());
        EXPECT_TRUE(engine::Platform::IsQuitRequested());
    }
}

// A server that stalls for 30 s: the time-out message once per request at 10 s; "Ok"
// asks again, and a server that answers by then lets the player in.
TEST_F(VpnGateTest, AStalledAccessCheckShowsTheTimeOutOnceAndOkRetries) {
    StatsServer server({"--delay", "30"});
    VpnCheckerController::SetStatsBaseUrl(server.Url("/"));
    LoadGame({"tun0"});
    ASSERT_TRUE(Until([&] { return gate().isRetrievingData; }, 3));
    const float sent = engine::Time::time();
    ASSERT_TRUE(Until([&] { return !DialogMessage().empty(); }, 12));
    EXPECT_EQ(DialogMessage(), VpnCheckerController::message_timeout);
    EXPECT_NEAR(engine::Time::time() - sent, VpnCheckerController::TIMEOUT, 0.2);
    h->Seconds(1); // (still at the wall clock's pace: the stalled transfer is in flight)
    EXPECT_EQ(NativeDialogsStandIn::Instance().openCount(), 1) << "once per request";
    EXPECT_EQ(gate().requestCount(), 1);

    engine::HttpClient::GetSync(server.Url("/control?delay=0"));
    ASSERT_TRUE(NativeDialogsStandIn::Instance().Press("Ok"));
    ASSERT_TRUE(Until([&] { return gate().isTestPassed(); }, 3));
    EXPECT_EQ(gate().requestCount(), 2);
    EXPECT_TRUE(DialogMessage().empty());
}

// The identifier arrives late or after errors: the gate waits, then runs once.
TEST_F(VpnGateTest, TheGateWaitsForTheIdentifierThroughPluginErrors) {
    // Replaces the default of SetUp before the game loads. Two failures and one success make the
    // three requests counted at the end.
    GaidPluginStandIn::Instance().Configure({GAID, 2, 0.1});
    LoadGame({});
    h->Seconds(2.5);
    EXPECT_FALSE(GAIDGetter::isGaidSet());
    EXPECT_FALSE(gate().isTestPassed());
    EXPECT_EQ(GAIDGetter::queuedCount(), 1u) << "one waiting check, not one per frame";
    ASSERT_TRUE(Until([] { return GAIDGetter::isGaidSet(); }, 6)) << "retried 5 s after an error";
    EXPECT_EQ(GAIDGetter::gaid(), GAID);
    EXPECT_EQ(GaidPluginStandIn::Instance().requestCount(), 3);
    // No frame passes between the identifier becoming known and this line, so the queued check ran
    // in the very frame that set it.
    EXPECT_TRUE(gate().isTestPassed());
    EXPECT_EQ(GAIDGetter::queuedCount(), 0u);
}

TEST_F(VpnGateTest, QueuedWorkRunsInOrderOnceAndASecondAskerMakesNoSecondRequest) {
    GaidPluginStandIn::Instance().Configure({GAID, 1, 0.1});
    LoadGame({});
    // The first frame lets the getter start its request. The two callers below join that request
    // and do not start their own.
    h->Frames(1);
    std::vector<std::string> ran;
    GAIDGetter::ExecuteOnGaid([&] { ran.push_back("first"); });
    GAIDGetter::ExecuteOnGaid([&](const std::string& id) { ran.push_back("second " + id); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(GaidPluginStandIn::Instance().requestCount(), 1) << "two askers, one plugin request";
    h->Seconds(0.2);
    EXPECT_FALSE(GAIDGetter::isGaidSet()) << "the first answer is an error";
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(Until([] { return GAIDGetter::isGaidSet(); }, 6));
    // Exactly two entries: the failed answer ran nothing, and the success ran each callback once,
    // in the order queued. The second form of callback also receives the identifier.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", std::string("second ") + GAID}));
    GAIDGetter::ExecuteOnGaid([&] { ran.push_back("late"); });
    EXPECT_EQ(ran.back(), "late") << "runs before the call returns once the identifier is known";
    EXPECT_EQ(GAIDGetter::instance()->gameObject()->name(),
              "GAIDGetter_" + std::to_string(GAIDGetter::instance()->gameObject()->instanceId()));
}

TEST(GaidDeviceIdentifierTest, MadeOnceKeptPerInstallationAndRemadeWhenDamaged) {
    // Each directory stands for one installation, so the same path must give the same identifier
    // and another path a different one.
    testing_support::TempDir a, b;
    std::string error;
    const std::string first = GaidPluginStandIn::DeviceIdentifier(a.path(), error);
    ASSERT_TRUE(GaidPluginStandIn::IsUuid(first)) << error;
    // In the 8-4-4-4-12 layout the hyphens are at indexes 8, 13, 18 and 23. Index 14 therefore
    // opens the third group, which holds the version, and index 19 opens the fourth, which holds
    // the variant.
    EXPECT_EQ(first[14], '4') << "version 4";
    EXPECT_NE(std::string("89ab").find(first[19]), std::string::npos) << "RFC 4122 variant";
    EXPECT_EQ(GaidPluginStandIn::DeviceIdentifier(a.path(), error), first) << "stable across runs";
    EXPECT_NE(GaidPluginStandIn::DeviceIdentifier(b.path(), error), first) << "another installation";
    // The unnamed stream is destroyed at the end of this statement, so the damaged text is on disk
    // before the identifier is read again.
    std::ofstream(a / GaidPluginStandIn::FILE_NAME) << "not an id";
    const std::string remade = GaidPluginStandIn::DeviceIdentifier(a.path(), error);
    EXPECT_TRUE(GaidPluginStandIn::IsUuid(remade));
    EXPECT_NE(remade, first);
}

} // namespace
} // namespace game_test
