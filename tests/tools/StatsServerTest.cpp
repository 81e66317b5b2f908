// Black-box tests of the development stats server binary over loopback.
#include "engine/net/HttpClient.h"

#include "StatsServerProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable; it hands the test's own environment to
// the server spawned below.
extern char** environ;

namespace {

using engine::HttpClient;
using testing_support::StatsServer;

// Three endpoints are called but two records are expected: the health check leaves no trace in the
// request list or in the log.
TEST(StatsServerTest, RecordsProgressReportsAndAccessChecksForLaterReading) {
    testing_support::TempDir dir;
    StatsServer server({"--log", (dir / "requests.log").string()});
    ASSERT_GT(server.port(), 0);
    EXPECT_EQ(HttpClient::GetSync(server.Url("/health")).body, "ok");

    auto progress = HttpClient::GetSync(
        server.Url("/games/progress?game_id=com.zentrix.game&gaid=g-1&score=12&is_new_record=True"));
    EXPECT_EQ(progress.status, 200);
    EXPECT_EQ(progress.body, "ok");
    auto access = HttpClient::GetSync(server.Url("/c/s?package=com.zentrix.game&gaid=g-1"), {{"vd", "true"}});
    EXPECT_EQ(access.status, 200);
    // Both sides are compared as parsed JSON, so spacing in the answer does not matter.
    EXPECT_EQ(nlohmann::json::parse(access.body), (nlohmann::json{{"isValidUser", true}}));

    auto recorded = server.Requests();
    // This has to be an assertion that ends the test, because the lines below index the first two
    // records.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0]["kind"], "progress");
    EXPECT_EQ(recorded[0]["query"]["score"], "12");
    EXPECT_EQ(recorded[0]["query"]["is_new_record"], "True");
    EXPECT_EQ(recorded[0]["query"]["gaid"], "g-1");
    EXPECT_EQ(recorded[1]["kind"], "access");
    EXPECT_EQ(recorded[1]["headers"]["vd"], "true");
    EXPECT_EQ(recorded[1]["target"], "/c/s?package=com.zentrix.game&gaid=g-1");

    // Clearing empties the list the server reports, but not the log file: both lines are still
    // expected there at the end.
    HttpClient::GetSync(server.Url("/requests/clear"));
    EXPECT_EQ(server.Requests().size(), 0u);

    // The server is stopped before its log is read, so nothing can still be waiting to be written.
    // The exit code is meaningful only if the process exited by itself, hence WIFEXITED comes
    // first.
    int status = server.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "SIGTERM ends it cleanly";

    std::ifstream log(dir / "requests.log");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u) << "one log line a recorded request";
    EXPECT_EQ(lines[1]["query"]["package"], "com.zentrix.game");
}

TEST(StatsServerTest, AccessAnswersFollowTheOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string gaid;
        long status;
        bool valid;
    };
    // The list option is tried with a member and a non-member: with "g-1,g-2", g-2 is valid and
    // g-3 is refused although the status stays 200. In the 500 row the last column is not read,
    // since the body is parsed only for a 200.
    const Case cases[] = {
        {{}, "anyone", 200, true},
        {{"--deny"}, "anyone", 200, false},
        {{"--valid-users", "g-1,g-2"}, "g-2", 200, true},
        {{"--valid-users", "g-1,g-2"}, "g-3", 200, false},
        {{"--access-status", "500"}, "anyone", 500, false},
    };
    for (const auto& c : cases) {
        StatsServer server(c.args);
        ASSERT_GT(server.port(), 0);
        // The base address may carry a path before the endpoint.
        auto r = HttpClient::GetSync(server.Url("/base/c/s?package=p&gaid=" + c.gaid), {{"vd", "true"}});
        EXPECT_EQ(r.status, c.status) << c.gaid;
        if (c.status == 200) {
            EXPECT_EQ(nlohmann::json::parse(r.body)["isValidUser"], c.valid) << c.gaid;
        }
    }
}

TEST(StatsServerTest, RejectsBadOptions) {
    // Only the first element spells out its type, because the loop deduces the list's element type
    // from it and the bare brace lists have none. The empty list starts the server with no options
    // at all, which must also be refused.
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "x"},
                                          {"--bogus"},
                                          {},
                                          {"--port", "0", "--body", "sideways"},
                                          {"--settings", "/nonexistent/settings.json"}}) {
        // The binary is spawned directly because the exit code is what is tested. Its path comes
        // first and serves as both the file to run and the child's argv[0].
        std::vector<std::string> full{ZENTRIX_STATS_SERVER_BIN};
        full.insert(full.end(), args.begin(), args.end());
        // These pointers refer to the strings inside full, so full must not change between here
        // and the spawn. The array has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : full)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's error output is discarded, so expected complaints do not clutter the test's
        // output.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // posix_spawn returns the error number itself, so zero is the only success value.
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // This blocks until the child ends, so an argument list added above must be one that makes
        // the server exit on its own.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    }
}

} // namespace

namespace {

// The consent page is a real page: its two choices and the script lines that write
// the answers in the form the consent component parses.
TEST(StatsServerTest, ServesTheConsentPageAtItsPathAndRecordsIt) {
    StatsServer server;
    ASSERT_GT(server.port(), 0);
    auto page = HttpClient::GetSync(
        server.Url("/gdpr_consent_games_2/gdpr_consent_games.html?package_name=com.zentrix.game"));
    EXPECT_EQ(page.status, 200);
    // The last three parts are matched with their exact quotes, colon and space, so rewording
    // those script lines in the page breaks this test.
    for (const char* part :
         {"<!DOCTYPE html>", "id=\"advertisement\"", "id=\"analytics\"", "id=\"confirm\"",
          "console.log(\"analyticsFlag: \"", "console.log(\"advertisementFlag: \"", "\"true\" : \"false\""})
        EXPECT_NE(page.body.find(part), std::string::npos) << part;
    auto recorded = server.Requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]["kind"], "consent");
    EXPECT_EQ(recorded[0]["query"]["package_name"], "com.zentrix.game");
}

// Each fault switch, set on the command line or while running, breaks the answer the
// way it says; a client with bounds gets an error, never a hang.
TEST(StatsServerTest, FaultSwitchesBreakTheAnswersTheyAreFor) {
    // The status 0 stands for an answer that never arrived whole, and goes together with an empty
    // bodyStart.
    struct Case {
        std::vector<std::string> args;
        std::string control; // query of /control, set after the start
        long status;
        std::string bodyStart; // "" = a transport error is expected
    };
    // The delay row starts with a delay of 30 and sets it to 0 through /control, so a prompt
    // answer proves that the running value replaces the option. In the last row the 500 is
    // confined to the consent page, so the access check still answers normally.
    const Case cases[] = {
        {{"--status", "503"}, "", 503, "error"},
        {{"--body", "not-json"}, "", 200, "<html>"},
        {{"--body", "close-early"}, "", 0, ""},
        {{"--body", "endless"}, "", 0, ""},
        {{}, "body=not-json", 200, "<html>"},
        {{"--delay", "30"}, "delay=0", 200, "{\"isValidUser\":true}"},
        {{"--faults-on", "consent", "--status", "500"}, "", 200, "{\"isValidUser\":true}"},
    };
    for (const auto& c : cases) {
        StatsServer server(c.args);
        ASSERT_GT(server.port(), 0);
        if (!c.control.empty()) {
            EXPECT_EQ(HttpClient::GetSync(server.Url("/control?" + c.control)).status, 200);
        }
        engine::HttpLimits limits;
        // The total is longer than the 4 seconds checked below, so a request that ends only by
        // using up this limit fails the test. The endless body therefore has to be cut off sooner,
        // as the 64 KiB cap allows.
        limits.total = std::chrono::seconds(5);
        limits.maxBodyBytes = 64 * 1024;
        const auto start = std::chrono::steady_clock::now();
        auto r = HttpClient::GetSync(server.Url("/c/s?package=p&gaid=g"), {}, limits);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << r.error;
        EXPECT_EQ(r.status, c.status) << r.error;
        if (c.bodyStart.empty()) {
            EXPECT_FALSE(r.error.empty());
        } else {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix check.
            EXPECT_EQ(r.body.rfind(c.bodyStart, 0), 0u) << r.body.substr(0, 80);
        }
    }
}

TEST(StatsServerTest, TakesItsPortFromTheSettingsAndRefusesBadSwitches) {
    testing_support::TempDir dir;
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the server reads it. Port 0 lets the system pick a free port, and port() must
    // then give the real one.
    std::ofstream(dir / "settings.json") << R"({"urls": {"stats": "http://127.0.0.1:0/"}})";
    StatsServer fromSettings({"--settings", (dir / "settings.json").string()});
    EXPECT_GT(fromSettings.port(), 0);
    EXPECT_EQ(HttpClient::GetSync(fromSettings.Url("/control?body=sideways")).status, 400);
    EXPECT_EQ(HttpClient::GetSync(fromSettings.Url("/control?delay=-1")).status, 400);
    // The reply to a change carries the current switches. A body still "normal" shows that the
    // refused "sideways" left no mark.
    auto now = nlohmann::json::parse(HttpClient::GetSync(fromSettings.Url("/control?deny=1")).body);
    EXPECT_EQ(now["deny"], true);
    EXPECT_EQ(now["body"], "normal");
}

} // namespace

namespace {

// Rows of the server's database, read with the sqlite3 library.
std::vector<std::vector<std::string>> DbRows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    // Read-only mode does not create a missing file, so a wrong path gives no rows instead of a
    // new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // The time is reduced to whether it is positive, giving a fixed "1" that can be compared.
        // Ordering by id gives the order of insertion.
        sqlite3_prepare_v2(db, "SELECT game_id, gaid, parameters, time > 0 FROM progress ORDER BY id", -1,
                           &stmt, nullptr);
        // The statement stays null if preparing failed, for instance when the table is absent, and
        // the result is then empty.
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < 4; ++c)
                row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            rows.push_back(row);
        }
        // The statement must be finalized before the close, which refuses a connection that still
        // has one; finalizing null does nothing.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace

TEST(StatsServerTest, KeepsProgressReportsInSqliteAcrossRestartsAndShowsThemOnItsPage) {
    testing_support::TempDir dir;
    const std::string db = (dir / "progress.db").string();
    {
        StatsServer server({"--db", db});
        ASSERT_GT(server.port(), 0);
        HttpClient::GetSync(
            server.Url("/games/progress?game_id=com.zentrix.game&gaid=g-1&score=3&is_new_record=True"));
        // Hostile values are stored as they came (bound, never part of the SQL) and
        // shown escaped.
        HttpClient::GetSync(
            server.Url("/games/progress?game_id=com.zentrix.game&gaid=%3Cb%3E%27x%27%3B%20DROP%20TABLE"
                       "%20progress%3B--&score=9&is_new_record=True"));
        server.Stop();
    }
    // The second server opens the same file, so the four rows expected below are two from before
    // the restart and two from after it.
    StatsServer server({"--db", db});
    HttpClient::GetSync(
        server.Url("/games/progress?game_id=com.zentrix.game&gaid=g-1&score=4&is_new_record=True"));
    HttpClient::GetSync(
        server.Url("/games/progress?game_id=com.zentrix.game&gaid=g-1&type=fb_login&is_new_record=True"));

    auto rows = DbRows(db);
    ASSERT_EQ(rows.size(), 4u);
    // The game and player ids have their own columns and are left out of the parameters. The JSON
    // is compared as text, with its keys in alphabetical order and not in the order of the URL.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"com.zentrix.game", "g-1",
                                                 R"({"is_new_record":"True","score":"3"})", "1"}));
    EXPECT_EQ(rows[1][1], "<b>'x'; DROP TABLE progress;--");
    EXPECT_EQ(rows[3][2], R"({"is_new_record":"True","type":"fb_login"})");

    auto page = HttpClient::GetSync(server.Url("/players"));
    EXPECT_EQ(page.status, 200);
    // Each player's latest coin total (the login report carries none) and social logins.
    EXPECT_NE(page.body.find("\">g-1</a></td><td>4</td><td>1</td>"), std::string::npos) << page.body;
    // The same value that the database holds raw must appear here with its brackets and quotes
    // escaped, next to its 9 coins and no logins.
    EXPECT_NE(page.body.find("\">&lt;b&gt;&#39;x&#39;; DROP TABLE progress;--</a></td><td>9</td><td>0</td>"),
              std::string::npos);
    // This covers the whole page, so the raw name may not turn up outside the table either.
    EXPECT_EQ(page.body.find("<b>'x'"), std::string::npos);
    EXPECT_NE(page.body.find("<svg id=\"plot\""), std::string::npos);
    EXPECT_NE(page.body.find("(2 players)"), std::string::npos);

    // SQLite creates a missing file but not a missing directory, so this store cannot be opened
    // and the server must not report a usable port.
    StatsServer bad({"--db", (dir / "missing" / "x.db").string()});
    EXPECT_LE(bad.port(), 0);
}
