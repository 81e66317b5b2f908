// The stats server's address as a user writes it: with or without its final "/".
#include "ProgramRun.h"
#include "StatsServerProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(StatsAddressProgramTest, AnAddressWithoutItsFinalSlashReachesTheSamePaths) {
    testing_support::StatsServer server(std::vector<std::string>{});
    ASSERT_GT(server.port(), 0);
    for (const std::string& address : {server.Url(""), server.Url("/")}) {
        SCOPED_TRACE(address);
        testing_support::TempDir data;
        auto result = testing_support::RunZentrix(
            {"--headless", "--data-dir", data.path().string(), "--set", "urls.stats=" + address, "--set",
             "standins.network.extraInterfaces=[\"tun0\"]", "--script", "-"},
            "seconds 7\nstate\n", std::chrono::seconds(60));
        ASSERT_EQ(result.status, 0) << result.err;
        const auto lines = testing_support::StateLines(result.out);
        ASSERT_EQ(lines.size(), 1u) << result.out;
        EXPECT_EQ(lines[0]["vpn"]["testPassed"], true) << "the server lets everyone through";
        EXPECT_TRUE(lines[0]["dialog"].is_null());
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u) << requests.dump();
    for (const auto& request : requests) {
        EXPECT_EQ(request["kind"], "access");
        EXPECT_EQ(request["query"]["package"], "com.zentrix.game");
    }
}

} // namespace
