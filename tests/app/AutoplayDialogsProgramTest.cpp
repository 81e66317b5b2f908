// The bot (--autoplay) meets the review card as a player who declines it, with the
// card's own answering turned off.
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace std::chrono_literals;

int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

TEST(AutoplayDialogsProgramTest, TheBotDeclinesTheReviewCardAndPlaysOn) {
    testing_support::TempDir dir;
    // Remote values that ask for a review at the first final game over.
    std::ifstream shipped(std::string(ZENTRIX_SOURCE_DIR) + "/data/remote_config.json");
    nlohmann::json remote = nlohmann::json::parse(shipped);
    remote["rate_review_matches_required"] = "0";
    remote["rate_review_delay"] = "0";
    std::ofstream(dir / "remote.json") << remote.dump();
    const std::string logFile = (dir / "log").string();
    // Two bot games: the card shows after the first; a bot stuck on it never plays the
    // second. A game takes a few seconds, up to two minutes under the sanitizers.
    auto r = testing_support::RunZentrix({"--headless", "--seed", "2", "--data-dir", (dir / "data").string(),
                                          "--clock-start", "2026-06-10T12:00:00Z", "--autoplay", "2", "--log",
                                          logFile, "--set", "standins.review.autoAnswer=off", "--set",
                                          "standins.remoteConfig.source=" + (dir / "remote.json").string()},
                                         "", 300s);
    ASSERT_FALSE(r.timedOut) << "the bot is stuck";
    ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    EXPECT_EQ(testing_support::StateLines(r.out).size(), 2u) << r.out;
    const std::string log = testing_support::ReadText(logFile);
    EXPECT_EQ(CountOf(log, "###inapprew SHOW..."), 1) << "asked once";
    EXPECT_EQ(CountOf(log, "###inapprew operation isDone:True"), 1) << "answered";
    EXPECT_EQ(CountOf(log, "submitted"), 0) << "declined, no stars";
}

} // namespace
