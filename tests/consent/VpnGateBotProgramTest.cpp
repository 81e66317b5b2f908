// The shipped program behind a VPN gate (a simulated "tun0" interface), against the
// development stats server: the bot passes a gate that lets it through with a handful
// of access checks and gives up, with its own exit status, behind one that does not;
// taps on the overlay never flood the server.
#include "ProgramRun.h"
#include "StatsServerProcess.h"
#include "TempDir.h"
#include "app/Autoplay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using testing_support::StatsServer;

int AccessChecks(const StatsServer& server) {
    int checks = 0;
    for (const auto& r : server.Requests())
        if (r["kind"] == "access") ++checks;
    return checks;
}

std::vector<std::string> VpnRun(const StatsServer& server, const testing_support::TempDir& data) {
    return {"--headless",
            "--seed",
            "1",
            "--data-dir",
            data.path().string(),
            "--set",
            "urls.stats=" + server.Url("/"),
            "--set",
            "standins.network.extraInterfaces=[\"tun0\"]"};
}

TEST(VpnGateBotProgramTest, TheBotPlaysBehindAnAllowingGateAndGivesUpBehindARefusingOne) {
    struct Case {
        const char* name;
        std::vector<std::string> serverArgs;
        int status;
        int games;
    };
    for (const Case& c :
         {Case{"allowing", {}, 0, 1}, Case{"refusing", {"--deny"}, Zentrix::Scripts::EXIT_GATE_REFUSED, 0}}) {
        SCOPED_TRACE(c.name);
        StatsServer server(c.serverArgs);
        ASSERT_GT(server.port(), 0);
        testing_support::TempDir data;
        auto args = VpnRun(server, data);
        args.insert(args.end(), {"--autoplay", "1"});
        auto result = testing_support::RunZentrix(args, "", std::chrono::seconds(240));
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.status, c.status) << result.err;
        int games = 0;
        for (const auto& line : testing_support::StateLines(result.out))
            if (line.contains("turns")) ++games;
        EXPECT_EQ(games, c.games) << result.out;
        const int checks = AccessChecks(server);
        if (c.status == 0) {
            EXPECT_GE(checks, 1);
            EXPECT_LE(checks, 20) << "a game behind the gate";
            EXPECT_EQ(result.err.find("VPN gate refused"), std::string::npos);
        } else {
            // One check a try, each after the bot pressed "Try Again" on the warning.
            EXPECT_EQ(checks, Zentrix::Scripts::MAX_GATE_REFUSALS);
            EXPECT_NE(result.err.find("Autoplay: the VPN gate refused play 5 times"), std::string::npos)
                << result.err;
        }
    }
    // The exit status is the program's documented word.
    auto help = testing_support::RunZentrix({"--help"});
    EXPECT_NE(help.out.find("4 when the VPN\ngate refused play 5 times"), std::string::npos) << help.out;
}

TEST(VpnGateBotProgramTest, TapsOnTheOverlayAskTheServerOnceAndTapsWhileItFadesReachNoOne) {
    // An answer that takes longer than the least time between two checks.
    StatsServer server({"--delay", "3"});
    ASSERT_GT(server.port(), 0);
    testing_support::TempDir data;
    // A tap every other frame for 10 s: before, while and after the check (it goes about
    // 5 s in and is answered 3 s later), the fade included.
    std::string script;
    for (int i = 0; i < 300; ++i)
        script += "tap 540 700\nstate\n";
    script += "seconds 3\nstate\n";
    auto args = VpnRun(server, data);
    args.insert(args.end(), {"--script", "-"});
    auto result = testing_support::RunZentrix(args, script, std::chrono::seconds(120));
    ASSERT_EQ(result.status, 0) << result.err;
    const auto states = testing_support::StateLines(result.out);
    ASSERT_EQ(states.size(), 301u);
    EXPECT_EQ(states.back()["vpn"]["testPassed"], true);
    EXPECT_EQ(states.back()["vpn"]["overlay"], "hidden");
    // Once the overlay started to fade, nothing brought it back.
    bool hiding = false;
    for (const auto& s : states) {
        if (!s.contains("vpn") || !s["vpn"].is_object()) continue; // not made yet
        if (s["vpn"]["overlay"] == "hiding") hiding = true;
        if (hiding) {
            EXPECT_NE(s["vpn"]["overlay"], "shown") << s["frame"];
        }
    }
    EXPECT_TRUE(hiding);
    EXPECT_EQ(states.back()["vpn"]["requests"], 1) << "taps while a check is out wait for its answer";
    EXPECT_EQ(AccessChecks(server), 1);
}

} // namespace
