// The shipped program played by its own script against the development server: every
// coin collected reaches the server as a progress report, byte for byte, once each.
#include "ProgramRun.h"
#include "StatsServerProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testing_support::ReadText;
using testing_support::StatsServer;

TEST(ProgressReportProgramTest, EveryCoinCollectedReachesTheServerAsTheExactAddressOnce) {
    StatsServer server;
    ASSERT_GT(server.port(), 0);
    testing_support::TempDir data;
    const std::string log = (data / "game.log").string();
    auto result = testing_support::RunZentrix(
        {"--headless", "--seed", "7", "--data-dir", data.path().string(), "--set",
         "urls.stats=" + server.Url("/"), "--set", "urls.consent=" + server.Url("/"), "--log", log,
         "--script", "-"},
        ReadText(std::string(ZENTRIX_SOURCE_DIR) + "/tests/golden/play.script"), std::chrono::seconds(120));
    ASSERT_EQ(result.status, 0) << result.err;

    std::string gaid = ReadText((data / "advertising-id").string());
    while (!gaid.empty() && (gaid.back() == '\n' || gaid.back() == '\r'))
        gaid.pop_back();
    ASSERT_EQ(gaid.size(), 36u);

    // Up to four reports are on the wire at once and may arrive in any order.
    std::vector<std::string> targets;
    for (const auto& r : server.Requests())
        if (r["kind"] == "progress") targets.push_back(r["target"]);
    std::sort(targets.begin(), targets.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    int coins = 0;
    for (const auto& target : targets) {
        ++coins;
        EXPECT_EQ(target, "/games/progress?game_id=com.zentrix.game&gaid=" + gaid +
                              "&score=" + std::to_string(coins) + "&is_new_record=True");
    }
    ASSERT_GE(coins, 1) << "the script collects at least one coin";
    const std::string logText = ReadText(log);
    // The log shows the advertising id masked but for its last 4 characters.
    EXPECT_NE(logText.find("RequestString = " + server.Url("/games/progress?game_id=com.zentrix.game&gaid=" +
                                                           std::string(32, '*') + gaid.substr(32) +
                                                           "&score=1&is_new_record=True")),
              std::string::npos);
    EXPECT_EQ(logText.find(gaid), std::string::npos);
    EXPECT_EQ(logText.find("= Request Error"), std::string::npos);
}

} // namespace
