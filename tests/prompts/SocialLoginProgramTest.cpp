// The shipped program against the development server, with the remote switch of the
// social login button on: a cancelled login sends nothing, a login sends the one
// fb_login report byte for byte, and the next start keeps the button hidden.
#include "ProgramRun.h"
#include "StatsServerProcess.h"
#include "TempDir.h"

#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using testing_support::StatsServer;

// Returns the whole file as text, and an empty string when it cannot be opened.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The state must hold a "buttons" array: indexing a const json object with an absent key is not
// allowed.
bool Offers(const nlohmann::json& state, const std::string& button) {
    const auto& buttons = state["buttons"];
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

TEST(SocialLoginProgram, OneFbLoginReportPerLoginAndTheButtonStaysHiddenAfterARestart) {
    StatsServer server;
    ASSERT_GT(server.port(), 0);
    testing_support::TempDir dir;
    std::ifstream shipped(std::string(ZENTRIX_SOURCE_DIR) + "/data/remote_config.json");
    nlohmann::json remote = nlohmann::json::parse(shipped);
    remote["facebook_login_button_enable"] = "true";
    std::ofstream(dir / "remote.json") << remote.dump();
    const std::vector<std::string> args{"--headless",
                                        "--data-dir",
                                        (dir / "data").string(),
                                        "--set",
                                        "urls.stats=" + server.Url("/"),
                                        "--set",
                                        "urls.consent=" + server.Url("/"),
                                        "--set",
                                        "standins.remoteConfig.source=" + (dir / "remote.json").string(),
                                        "--script",
                                        "-"};
    const std::string login = "seconds 7\nstate\nclick FacebookLoginButton\nseconds 3\nstate\n";
    auto fbLogins = [&] {
        auto requests = nlohmann::json::parse(engine::HttpClient::GetSync(server.Url("/requests")).body);
        std::vector<std::string> targets;
        for (const auto& r : requests)
            if (r["target"].get<std::string>().find("type=fb_login") != std::string::npos)
                targets.push_back(r["target"]);
        return targets;
    };

    struct Run {
        const char* what;
        std::vector<std::string> extra;
        std::string script;
        bool offeredAtStart, offeredAtEnd;
        size_t reports; // arrived by the end of this run, or at the latest at the next start
    };
    const Run runs[] = {
        {"the sheet cancels by itself", {"--set", "standins.social.answer=cancel"}, login, true, true, 0},
        {"the sheet continues by itself", {}, login, true, false, 1},
        {"the next start", {}, "seconds 7\nstate\n", false, false, 1},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        std::vector<std::string> all = args;
        all.insert(all.end() - 2, run.extra.begin(), run.extra.end());
        auto r = testing_support::RunZentrix(all, run.script, std::chrono::seconds(120));
        ASSERT_EQ(r.status, 0) << r.err;
        auto states = testing_support::StateLines(r.out);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(Offers(states.front(), "FacebookLoginButton"), run.offeredAtStart);
        EXPECT_EQ(Offers(states.back(), "FacebookLoginButton"), run.offeredAtEnd);
        // A report still on the wire when the script quits is kept and sent first at the
        // next start, so a loaded machine may deliver the login's report one run later.
        if (&run == &runs[1])
            EXPECT_LE(fbLogins().size(), run.reports);
        else
            EXPECT_EQ(fbLogins().size(), run.reports);
    }

    std::string gaid = ReadAll(dir / "data" / "advertising-id");
    while (!gaid.empty() && (gaid.back() == '\n' || gaid.back() == '\r'))
        gaid.pop_back();
    ASSERT_EQ(fbLogins(), std::vector<std::string>{"/games/progress?game_id=com.zentrix.game&gaid=" + gaid +
                                                   "&type=fb_login&is_new_record=True"});
}

TEST(SocialLoginProgram, UnusableSocialSettingsStopTheStartNamingTheKey) {
    testing_support::TempDir dir;
    // The three settings cover an unknown word, a negative number and a word that is not a
    // boolean.
    testing_support::ExpectSettingsRefused(dir.path(),
                                           {"standins.social.answer=maybe", "standins.social.loginSeconds=-1",
                                            "standins.social.autoAnswer=sometimes"});
}

} // namespace
