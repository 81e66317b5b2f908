// The shipped program with a simulated VPN interface, against the development server:
// what a player sees (the state line) and what the server is asked.
#include "ProgramRun.h"
#include "StatsServerProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using testing_support::StatsServer;

// Runs the program twice with the same script, once refused and once allowed, so the difference in
// its state lines comes from the server's answer alone. The script is the second argument, passed
// to "--script -". Its second "state" comes after the escape key: when refused, that key quits the
// program first, which leaves one state line and still exit status 0.
TEST(VpnGateProgramTest, ARefusedVpnUserSeesTheWarningAndDismissingItQuits) {
    for (bool deny : {true, false}) {
        SCOPED_TRACE(deny ? "denied" : "allowed");
        StatsServer server(deny ? std::vector<std::string>{"--deny"} : std::vector<std::string>{});
        ASSERT_GT(server.port(), 0);
        testing_support::TempDir data;
        auto result = testing_support::RunZentrix(
            {"--headless", "--data-dir", data.path().string(), "--set", "urls.stats=" + server.Url("/"),
             "--set", "standins.network.extraInterfaces=[\"tun0\"]", "--script", "-"},
            "seconds 7\nstate\nkey escape\nseconds 1\nstate\n", std::chrono::seconds(60));
        ASSERT_EQ(result.status, 0) << result.err;
        auto lines = testing_support::StateLines(result.out);
        ASSERT_GE(lines.size(), 1u) << result.out;
        const auto& first = lines[0];
        EXPECT_EQ(first["vpn"]["testPassed"], !deny);
        EXPECT_EQ(first["gaid"]["set"], true);
        if (deny) {
            EXPECT_EQ(first["dialog"]["title"], "Warning");
            EXPECT_EQ(first["vpn"]["overlay"], "shown");
            EXPECT_EQ(lines.size(), 1u) << "the back key on the warning quits";
        } else {
            EXPECT_TRUE(first["dialog"].is_null());
            EXPECT_EQ(first["vpn"]["overlay"], "hidden");
        }
        auto requests = server.Requests();
        // One request in either run: the refusal is not retried by itself. The count is asserted
        // before the first request is read.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]["kind"], "access");
        EXPECT_EQ(requests[0]["headers"]["vd"], "true");
        EXPECT_EQ(requests[0]["query"]["package"], "com.zentrix.game");
        // A UUID in text form has 32 hexadecimal digits and 4 hyphens, 36 characters in all.
        EXPECT_EQ(requests[0]["query"]["gaid"].get<std::string>().size(), 36u) << "the installation's UUID";
    }
}

} // namespace
