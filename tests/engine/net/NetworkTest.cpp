/*
 * Checks Network's process-wide settings through its static calls: interface list, reachability
 * and clock. Since they outlive a test, each change has to be undone before the next test runs.
 */
#include "engine/net/Network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using engine::Network;

class NetworkTest : public ::testing::Test {
  protected:
    void TearDown() override { Network::Configure(true, {}); }
};

TEST_F(NetworkTest, ListsTheMachinesInterfacesThenTheConfiguredOnes) {
    auto real = Network::NetworkInterfaces();
    EXPECT_NE(std::find(real.begin(), real.end(), "lo"), real.end());
    EXPECT_EQ(std::set<std::string>(real.begin(), real.end()).size(), real.size()) << "each name once";

    Network::Configure(true, {"tun0", "ppp0", "lo"});
    auto names = Network::NetworkInterfaces();
    // "lo" is already in the machine's list, so three configured names add only two entries.
    ASSERT_EQ(names.size(), real.size() + 2);
    EXPECT_TRUE(std::equal(real.begin(), real.end(), names.begin()));
    EXPECT_EQ(names[real.size()], "tun0");
    EXPECT_EQ(names[real.size() + 1], "ppp0");
}

TEST_F(NetworkTest, ReachabilityFollowsTheConfiguration) {
    EXPECT_TRUE(Network::IsReachable());
    Network::Configure(false, {});
    EXPECT_EQ(Network::Reachability(), engine::NetworkReachability::notReachable);
    EXPECT_FALSE(Network::IsReachable());
}

TEST_F(NetworkTest, ATestClockReplacesTheSystemClock) {
    const auto fixed = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365));
    Network::SetUtcClock([fixed] { return fixed; });
    EXPECT_EQ(Network::UtcNow(), fixed);
    // TearDown resets only the configuration, so the clock is given back here; real time is well
    // past the fixed one, 365 days after the epoch.
    Network::SetUtcClock(nullptr);
    EXPECT_GT(Network::UtcNow(), fixed);
}

} // namespace
