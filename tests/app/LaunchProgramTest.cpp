// The whole launch through the program itself, against a consent page on loopback:
// the `state` line shows the consent answers, the chain, the manager initialised and
// the units loading, in the launch's order.
#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

using nlohmann::json;
using testing_support::LoopbackServer;

constexpr const char* PAGE = R"(<html><head><title>Privacy</title></head><body><p>Choose.</p>
<script>function ok(ads, analytics) { console.log('analyticsFlag: ' + analytics);
console.log('advertisementFlag: ' + ads); }</script></body></html>)";

class LaunchProgramTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    LoopbackServer server;
    std::atomic<int> pageRequests{0};
    std::string lastTarget;
    std::mutex mutex;

    void SetUp() override {
        server.Route("/gdpr_consent_games_2/gdpr_consent_games.html",
                     [this](const testing_support::LoopbackRequest& r) {
                         ++pageRequests;
                         std::lock_guard lock(mutex);
                         lastTarget = r.target;
                         return LoopbackServer::Answer(200, PAGE, "text/html");
                     });
        server.Start();
    }
    std::vector<json> Run(std::vector<std::string> extra) {
        std::string script;
        // The splash takes 5 s; then the game scene with the shell.
        script += "seconds 5\n";
        for (int i = 0; i < 60; ++i)
            script += "frames 6\nstate\n";
        std::ofstream(dir / "script.txt") << script;
        std::vector<std::string> args{"--headless",
                                      "--seed",
                                      "3",
                                      "--data-dir",
                                      (dir / "data").string(),
                                      "--script",
                                      (dir / "script.txt").string(),
                                      "--set",
                                      "urls.consent=http://127.0.0.1:" + std::to_string(server.port()) + "/"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto result = testing_support::RunProgram(args, (dir / "err.txt").string());
        EXPECT_EQ(result.status, 0) << result.err.substr(result.err.size() > 2000 ? result.err.size() - 2000
                                                                                  : 0);
        // Only the lines of the game scene (after the splash) carry the shell's keys.
        std::vector<json> states;
        for (json& state : testing_support::StateLines(result.out))
            if (state.contains("consent")) states.push_back(std::move(state));
        return states;
    }
    // Index of the first state line for which `pred` holds, or the count.
    template <class P> static std::size_t First(const std::vector<json>& states, P pred) {
        for (std::size_t i = 0; i < states.size(); ++i)
            if (pred(states[i])) return i;
        return states.size();
    }
    static bool UnitsLoading(const json& s) {
        for (const auto& u : s["ads"]["units"])
            if (u["status"] == "loading" || u["status"] == "loaded") return true;
        return false;
    }
};

TEST_F(LaunchProgramTest, ConsentThenTheChainThenTheManagerThenTheUnitsInTheLaunchsOrder) {
    auto states = Run({"--set", "standins.consent.dialogState=applies", "--set",
                       "standins.consent.pageAnswers.advertisement=false"});
    ASSERT_GE(states.size(), 50u);
    EXPECT_EQ(pageRequests.load(), 1);
    {
        std::lock_guard lock(mutex);
        EXPECT_NE(lastTarget.find("?package_name=com.zentrix.game"), std::string::npos) << lastTarget;
    }
    const auto answered = First(states, [](const json& s) { return !s["consent"]["ads"].is_null(); });
    const auto chained =
        First(states, [](const json& s) { return s["chain"]["appDependent"] == "passedOn"; });
    const auto initialised = First(states, [](const json& s) { return s["ads"]["initialized"] == true; });
    const auto loading = First(states, UnitsLoading);
    ASSERT_LT(answered, states.size());
    ASSERT_LT(loading, states.size());
    EXPECT_LE(answered, chained);
    EXPECT_LE(chained, initialised);
    EXPECT_LE(initialised, loading);
    EXPECT_EQ(states[answered]["consent"]["ads"], false);
    EXPECT_EQ(states[answered]["consent"]["analytics"], true);
    EXPECT_EQ(states[answered]["consent"]["saved"], true);
    EXPECT_EQ(states.back()["chain"]["settings"], "default");
    EXPECT_EQ(states.back()["launch"], "done");
    // The launch's steps only go forward, in their order.
    const std::vector<std::string> order{"consent", "vpnGate", "adsManager", "analytics", "game", "done"};
    std::size_t at = 0;
    for (const auto& s : states) {
        auto it = std::find(order.begin(), order.end(), s["launch"].get<std::string>());
        ASSERT_NE(it, order.end());
        ASSERT_GE(static_cast<std::size_t>(it - order.begin()), at);
        at = static_cast<std::size_t>(it - order.begin());
        if (s["consent"]["ads"].is_null()) {
            EXPECT_FALSE(UnitsLoading(s)) << "nothing loads before the consent";
        }
    }
}

TEST_F(LaunchProgramTest, APageThatNeverAnswersLeavesTheAdsOffAndAPartnerAppPicksItsRecord) {
    auto states =
        Run({"--set", "standins.consent.dialogState=applies", "--set", "standins.consent.autoAnswer=off"});
    ASSERT_GE(states.size(), 50u);
    const json& last = states.back();
    EXPECT_TRUE(last["consent"]["ads"].is_null());
    EXPECT_EQ(last["consent"]["page"], "loaded");
    EXPECT_EQ(last["chain"]["gdpr"], "waiting");
    EXPECT_EQ(last["ads"]["initialized"], false);
    EXPECT_EQ(last["launch"], "consent");
    EXPECT_EQ(last["gameState"], "menu") << "the game is up under the page";

    states = Run({"--set", R"(platform.installedPackages=["com.pelora.app"])"});
    ASSERT_GE(states.size(), 50u);
    EXPECT_EQ(states.back()["consent"]["page"], "closed") << "consent does not apply";
    EXPECT_EQ(states.back()["chain"]["settings"], "Ads settings (Pelora)");
    EXPECT_EQ(states.back()["ads"]["initialized"], true);
}

} // namespace
