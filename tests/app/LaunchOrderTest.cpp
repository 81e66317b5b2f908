// The launch does not depend on the order in which the shell's objects are created: the
// game scene built with the shell's objects made in other orders (before the Shell's
// composition, which then only adds what is missing) goes through the same steps on the
// same frames, with the same state on every frame.
#include "game/GameFixture.h"

#include "ShellFakes.h"
#include "analytics/FirebaseCrashlytics.h"
#include "analytics/FirebaseInitializer.h"
#include "analytics/FirebaseLogger.h"
#include "analytics/FirebaseRemoteConfigController.h"
#include "analytics/GAIDGetter.h"
#include "analytics/NetworkStatsSender.h"
#include "app/AdsLayer.h"
#include "app/ConsentLayer.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "consent/VpnCheckerController.h"
#include "engine/runtime/StateReport.h"
#include "engine/sdk/ads/MaxSdkStandIn.h"
#include "engine/sdk/analytics/AnalyticsStandIn.h"
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"
#include "prompts/MobileNativePopupsController.h"
#include "prompts/RateUsPopupController.h"

#include <algorithm>
#include <functional>
#include <random>

namespace game_test {
namespace {

template <class T> void Make(engine::Scene& s, const char* name) {
    s.CreateObject(name)->AddComponent<T>();
}

// The shell's objects, each made as the composition makes it.
const std::vector<std::pair<const char*, std::function<void(engine::Scene&)>>>& ShellParts() {
    static const std::vector<std::pair<const char*, std::function<void(engine::Scene&)>>> parts{
        {"Shell", [](engine::Scene& s) { Make<Shell>(s, "Shell"); }},
        {"ads",
         [](engine::Scene& s) {
             BuildAdsLayer(s, AdsLayerConfig::Load(AdsLayerConfig::DefaultFile(), Settings::Current()),
                           engine::PrefsStore::Current());
         }},
        {"consent",
         [](engine::Scene& s) { BuildConsentLayer(s, Settings::Current(), engine::PrefsStore::Current()); }},
        {"remote",
         [](engine::Scene& s) { Make<FirebaseRemoteConfigController>(s, "FirebaseRemoteConfigController"); }},
        {"analytics", [](engine::Scene& s) { Make<FirebaseInitializer>(s, "FirebaseInitializer"); }},
        {"crashlytics", [](engine::Scene& s) { Make<FirebaseCrashlytics>(s, "FirebaseCrashlytics"); }},
        {"logger", [](engine::Scene& s) { Make<FirebaseLogger>(s, "FirebaseLogger"); }},
        {"stats", [](engine::Scene& s) { Make<NetworkStatsSender>(s, "NetworkStatsSender"); }},
        {"rateUs", [](engine::Scene& s) { Make<RateUsPopupController>(s, "RateUsPopupController"); }},
        {"popups",
         [](engine::Scene& s) { Make<MobileNativePopupsController>(s, "MobileNativePopupsController"); }},
        {"gaid", [](engine::Scene& s) { Make<GAIDGetter>(s, "GAIDGetter"); }},
        {"vpnGate", [](engine::Scene& s) { Make<VpnCheckerController>(s, "VpnCheckerController"); }},
    };
    return parts;
}

class LaunchOrderTest : public GameFixture {
  public:
    // The state of every frame of the first `seconds` of a run whose shell objects are
    // made in `order` (indices into ShellParts), then composed.
    std::vector<std::string> Run(const std::vector<std::size_t>& order, double seconds) {
        h.reset();
        AdNetworksManager::SetCurrent(nullptr);
        // A fresh run: the SDK stand-ins live as long as the process.
        engine::sdk::MaxSdkStandIn::Instance().Reset();
        engine::sdk::RemoteConfigStandIn::Instance().Reset();
        engine::sdk::AnalyticsStandIn::Instance().Reset();
        GAIDGetter::ResetState();
        engine::Scene::RegisterScene("LaunchOrder", [order](engine::Scene& s) {
            auto hold = s.HoldActivation();
            BuildGameScene(s, GameSceneConfig::Load(GameSceneConfig::DefaultFile()));
            for (std::size_t i : order)
                ShellParts()[i].second(s);
            Shell::Compose(s);
        });
        h = std::make_unique<testing_support::HeadlessEngine>();
        EXPECT_TRUE(h->scene().LoadSceneNow("LaunchOrder"));
        std::vector<std::string> frames;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            h->Frames(1);
            frames.push_back(engine::StateReport::Collect().dump());
        }
        return frames;
    }
    // The launch's steps in the order the frames show them, each with its first frame.
    static std::vector<std::pair<std::string, std::size_t>> Steps(const std::vector<std::string>& frames) {
        std::vector<std::pair<std::string, std::size_t>> steps;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::string step = nlohmann::json::parse(frames[i]).value("launch", "");
            if (steps.empty() || steps.back().first != step) steps.emplace_back(step, i);
        }
        return steps;
    }
};

TEST_F(LaunchOrderTest, ShellObjectsMadeInAnyOrderGiveTheSameLaunchFrameForFrame) {
    std::vector<std::size_t> composed(ShellParts().size());
    for (std::size_t i = 0; i < composed.size(); ++i)
        composed[i] = i;
    std::vector<std::size_t> reversed(composed.rbegin(), composed.rend());
    std::vector<std::size_t> shuffled = composed;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261230));

    const auto reference = Run(composed, 5);
    const auto steps = Steps(reference);
    // The run waits at the first three steps and is through within its 5 s (the later
    // steps' conditions hold by then, so they pass within the frame).
    std::vector<std::string> names;
    for (auto& [name, frame] : steps)
        names.push_back(name);
    ASSERT_EQ(names, (std::vector<std::string>{"consent", "vpnGate", "adsManager", "done"}));

    for (const auto* order : {&composed, &reversed, &shuffled}) {
        std::string named;
        for (std::size_t i : *order)
            named += std::string(ShellParts()[i].first) + " ";
        SCOPED_TRACE("made in the order: " + named);
        const auto frames = Run(*order, 5);
        EXPECT_EQ(Steps(frames), steps);
        ASSERT_EQ(frames.size(), reference.size());
        // (The keys come in the order their owners were made.)
        for (std::size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(nlohmann::json::parse(frames[i]), nlohmann::json::parse(reference[i])) << "frame " << i;
    }
}

} // namespace
} // namespace game_test

namespace game_test {
namespace {

// Made but never started, the VPN gate and the analytics initializer do nothing of their
// own; the launch's step starts set them going.
TEST_F(LaunchOrderTest, TheGateAndTheAnalyticsWaitForTheLaunchToStartThem) {
    engine::sdk::AnalyticsStandIn::Instance().Reset();
    h = std::make_unique<testing_support::HeadlessEngine>();
    Make<GAIDGetter>(h->scene(), "GAIDGetter");
    Make<MobileNativePopupsController>(h->scene(), "MobileNativePopupsController");
    Make<VpnCheckerController>(h->scene(), "VpnCheckerController");
    Make<FirebaseInitializer>(h->scene(), "FirebaseInitializer");
    h->Seconds(7);
    auto* gate = VpnCheckerController::instanceIfAny();
    auto* analytics = FirebaseInitializer::instanceIfAny();
    ASSERT_TRUE(gate && analytics);
    EXPECT_FALSE(gate->isStarted());
    EXPECT_FALSE(gate->isTestPassed()) << "no test ran";
    EXPECT_TRUE(gate->isOverlayActive()) << "the overlay covers the game from its creation";
    EXPECT_FALSE(analytics->isFirebaseInitialized()) << "no dependency check ran";

    testing_support::StartLaunchSteps();
    h->Seconds(3);
    EXPECT_TRUE(gate->isTestPassed()) << "no VPN: the test passes";
    EXPECT_TRUE(analytics->isFirebaseInitialized());
}

} // namespace
} // namespace game_test
