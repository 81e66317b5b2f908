// The whole launch through the shipped program, against the development server on
// loopback: the `state` lines show the consent answers, the VPN gate, the chain, the
// manager initialised and the units loading, in the launch's order, and the server's
// request log shows what the program asked.
#include "ProgramRun.h"
#include "StatsServerProcess.h"
#include "TempDir.h"

#include "engine/net/HttpClient.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using nlohmann::json;
using testing_support::StatsServer;

class LaunchProgramTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    StatsServer server;

    void TearDown() override { engine::HttpClient::Shutdown(); }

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
                                      "urls.consent=" + server.Url("/"),
                                      "--set",
                                      "urls.stats=" + server.Url("/")};
        args.insert(args.end(), extra.begin(), extra.end());
        auto result = testing_support::RunZentrix(args);
        EXPECT_EQ(result.status, 0) << result.err.substr(result.err.size() > 2000 ? result.err.size() - 2000
                                                                                  : 0);
        // Only the lines of the game scene (after the splash) carry the shell's keys.
        std::vector<json> states;
        for (json& state : testing_support::StateLines(result.out))
            if (state.contains("consent")) states.push_back(std::move(state));
        return states;
    }
    // The server's request log, without the progress reports.
    json Requests() {
        json asked = json::array();
        for (auto& r : server.Requests())
            if (r["kind"] != "progress") asked.push_back(r);
        return asked;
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

// With a VPN interface the gate asks the server; the consent page comes from it too.
TEST_F(LaunchProgramTest, ConsentAndTheGateThenTheChainThenTheManagerThenTheUnitsInTheLaunchsOrder) {
    ASSERT_GT(server.port(), 0);
    auto states = Run({"--set", "standins.consent.dialogState=applies", "--set",
                       "standins.consent.pageAnswers.advertisement=false", "--set",
                       R"(standins.network.extraInterfaces=["tun0"])"});
    ASSERT_GE(states.size(), 50u);

    const auto answered = First(states, [](const json& s) { return !s["consent"]["ads"].is_null(); });
    const auto passed = First(states, [](const json& s) { return s["vpn"]["testPassed"] == true; });
    const auto chained =
        First(states, [](const json& s) { return s["chain"]["appDependent"] == "passedOn"; });
    const auto initialised = First(states, [](const json& s) { return s["ads"]["initialized"] == true; });
    const auto loading = First(states, UnitsLoading);
    ASSERT_LT(answered, states.size());
    ASSERT_LT(passed, states.size());
    ASSERT_LT(loading, states.size());
    EXPECT_LE(answered, chained);
    EXPECT_LE(passed, chained);
    EXPECT_LE(chained, initialised);
    EXPECT_LE(initialised, loading);
    EXPECT_EQ(states[answered]["consent"]["ads"], false);
    EXPECT_EQ(states[answered]["consent"]["analytics"], true);
    EXPECT_EQ(states[answered]["consent"]["saved"], true);
    EXPECT_EQ(states[passed]["vpn"]["requests"], 1);
    EXPECT_EQ(states[chained]["chain"]["vpn"], "passedOn");
    EXPECT_EQ(states[chained]["chain"]["gdpr"], "passedOn");
    const json& last = states.back();
    EXPECT_EQ(last["chain"]["settings"], "default");
    EXPECT_EQ(last["vpn"]["overlay"], "hidden");
    EXPECT_EQ(last["launch"], "done");
    // The launch's steps only go forward, in their order; nothing loads before the
    // consent and the gate.
    const std::vector<std::string> order{"consent", "vpnGate", "adsManager", "analytics", "game", "done"};
    std::size_t at = 0;
    for (const auto& s : states) {
        auto it = std::find(order.begin(), order.end(), s["launch"].get<std::string>());
        ASSERT_NE(it, order.end());
        ASSERT_GE(static_cast<std::size_t>(it - order.begin()), at);
        at = static_cast<std::size_t>(it - order.begin());
        if (s["consent"]["ads"].is_null() || s["vpn"]["testPassed"] != true) {
            EXPECT_FALSE(UnitsLoading(s)) << s.dump();
            EXPECT_LT(at, 2u) << "the launch waits at the consent or the gate";
        }
    }

    // The server was asked for the page once and for one access check, with the
    // installation's advertising identifier.
    std::string gaid;
    std::ifstream(dir / "data" / "advertising-id") >> gaid;
    ASSERT_EQ(gaid.size(), 36u);
    const json asked = Requests();
    ASSERT_EQ(asked.size(), 2u) << asked.dump(1);
    const json& page = asked[0]["kind"] == "consent" ? asked[0] : asked[1];
    const json& access = asked[0]["kind"] == "access" ? asked[0] : asked[1];
    EXPECT_EQ(page["kind"], "consent");
    EXPECT_EQ(page["target"], "/gdpr_consent_games_2/gdpr_consent_games.html?package_name=com.zentrix.game");
    EXPECT_EQ(access["kind"], "access");
    EXPECT_EQ(access["target"], "/c/s?package=com.zentrix.game&gaid=" + gaid);
    EXPECT_EQ(access["headers"]["vd"], "true");
    EXPECT_EQ(access["status"], 200);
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
