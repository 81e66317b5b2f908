// The shipped program with an analytics SDK whose dependency check takes a minute of
// engine time: the launch stays at its analytics step until the SDK is really up, and
// only then do the remote values come.
#include "ProgramRun.h"
#include "TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(LaunchAnalyticsProgramTest, ASlowAnalyticsCheckHoldsTheLaunchAtAnalyticsUntilTheSdkIsUp) {
    testing_support::TempDir dir;
    // The splash takes 5 s; then a state line every second for 70 s.
    std::string script = "seconds 5\n";
    for (int i = 0; i < 70; ++i)
        script += "seconds 1\nstate\n";
    std::ofstream(dir / "script.txt") << script;
    auto result = testing_support::RunZentrix(
        {"--headless", "--seed", "3", "--data-dir", (dir / "data").string(), "--set",
         "standins.analytics.checkSeconds=60", "--script", (dir / "script.txt").string()});
    ASSERT_EQ(result.status, 0) << result.err.substr(result.err.size() > 2000 ? result.err.size() - 2000 : 0);
    const auto states = testing_support::StateLines(result.out);
    ASSERT_EQ(states.size(), 70u);

    // The game scene starts the check about 5 s in: the SDK is up about 65 s in.
    double done = -1, fetched = -1;
    for (const auto& s : states) {
        const double t = s["time"].get<double>();
        const std::string step = s["launch"].get<std::string>();
        if (done < 0 && step == "done") done = t;
        if (fetched < 0 && s["remoteConfig"]["fetches"].get<int>() > 0) fetched = t;
        if (t >= 10 && t < 64) {
            EXPECT_EQ(step, "analytics") << "at " << t << " s";
        }
    }
    EXPECT_GE(done, 64);
    EXPECT_LE(done, 67);
    EXPECT_GE(fetched, done - 1) << "the remote configuration waits for the SDK as the launch does";
}

} // namespace
