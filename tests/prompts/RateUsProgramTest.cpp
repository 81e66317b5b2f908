// The shipped program asks for a review once per installation: the second run with
// the same data directory finds it already asked.
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace std::chrono_literals;

TEST(RateUsProgram, OneRequestPerInstallationAcrossRestarts) {
    testing_support::TempDir dir;
    // Remote values that ask at the first final game over.
    std::ifstream shipped(std::string(ZENTRIX_SOURCE_DIR) + "/data/remote_config.json");
    nlohmann::json remote = nlohmann::json::parse(shipped);
    remote["rate_review_matches_required"] = "0";
    remote["rate_review_delay"] = "0";
    std::ofstream(dir / "remote.json") << remote.dump();
    const std::string logFile = (dir / "log").string();
    const std::vector<std::string> args{
        "--headless", "--data-dir", (dir / "data").string(),
        "--autoplay", "1",          "--log",
        logFile,      "--set",      "standins.remoteConfig.source=" + (dir / "remote.json").string()};
    for (int run = 0; run < 2; ++run) {
        // A whole bot game: about 5 s plain, up to two minutes under the sanitizers on
        // a slow host.
        auto r = testing_support::RunZentrix(args, "", 300s);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string log = testing_support::ReadText(logFile);
        EXPECT_EQ(log.find("###inapprew SHOW...") != std::string::npos, run == 0) << run;
        EXPECT_EQ(log.find("### [RateUsPopup]: Already rated") != std::string::npos, run == 1) << run;
    }
}

} // namespace
