// The development server's serving file (/play/zentrix-serving.json): paths on its own
// origin that the browser build's page points the game's addresses at, each of which
// this server answers.
#include "StatsServerProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

using testing_support::StatsServer;

// The web root holds only an index page and a remote config, so every answer checked below comes
// from those two files or from the server's own endpoints. The test first checks the shape of the
// serving file, then requests what its values point to.
TEST(StatsServerServingSettingsTest, NamesPathsOfItsOwnOriginThatItServes) {
    testing_support::TempDir dir;
    const auto root = dir / "play";
    std::filesystem::create_directories(root);
    std::ofstream(root / "index.html") << "<!DOCTYPE html>";
    std::ofstream(root / "remote_config.json") << R"({"inter_delay": "30"})";
    StatsServer server({"--web-root", root.string()});
    ASSERT_GT(server.port(), 0);
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(5);

    auto r = client.Get("/play/zentrix-serving.json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
    // With exceptions off, malformed text gives a discarded value, which is no object, so the next
    // assertion fails and prints the body instead of throwing.
    const auto json = nlohmann::json::parse(r->body, nullptr, false);
    ASSERT_TRUE(json.is_object()) << r->body;
    const auto& same = json["sameOrigin"];
    ASSERT_TRUE(same.is_object()) << r->body;
    std::set<std::string> keys;
    for (const auto& [key, value] : same.items()) {
        keys.insert(key);
        ASSERT_TRUE(value.is_string()) << key;
        const auto path = value.get<std::string>();
        // A value starting with "//" names another host to a browser, so a leading slash alone
        // does not prove that the path stays on this origin.
        EXPECT_TRUE(path.starts_with("/") && !path.starts_with("//")) << key << ": a path, not an address";
    }
    // Comparing whole sets makes an extra key fail as well as a missing one.
    EXPECT_EQ(keys, (std::set<std::string>{"urls.stats", "urls.consent", "standins.remoteConfig.source"}));

    // What the game asks of each address, as the page resolves it on this origin.
    const std::string stats = same["urls.stats"], consent = same["urls.consent"],
                      remote = same["standins.remoteConfig.source"];
    // The endpoints are appended with no separator, so the stats and consent values must end in a
    // slash: "/x/" gives "/x/c/s", while "/x" would give "/xc/s". The remote config value is a
    // complete target and is requested unchanged.
    struct Ask {
        std::string target;
        std::string bodyHas;
    } const asks[] = {
        {stats + "c/s?package=com.zentrix.game&gaid=g-1", "isValidUser"},
        {stats + "games/progress?game_id=com.zentrix.game&gaid=g-1&score=3", "ok"},
        {consent + "gdpr_consent_games_2/gdpr_consent_games.html?package_name=com.zentrix.game",
         "analyticsFlag: "},
        {remote, "inter_delay"},
    };
    for (const auto& ask : asks) {
        auto answer = client.Get(ask.target);
        ASSERT_TRUE(answer) << ask.target;
        EXPECT_EQ(answer->status, 200) << ask.target;
        EXPECT_NE(answer->body.find(ask.bodyHas), std::string::npos) << ask.target << ": " << answer->body;
    }
}

// Asserting the result first keeps a failed connection apart from the expected 404.
TEST(StatsServerServingSettingsTest, NoWebRootNoServingFile) {
    StatsServer server;
    ASSERT_GT(server.port(), 0);
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(5);
    auto r = client.Get("/play/zentrix-serving.json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
}

} // namespace
