// The stats server's stores through its HTTP side: each report once under its request
// id, players summed and paged by their latest report, a player's own page; the same
// for SQLite and PostgreSQL, several servers on one PostgreSQL, and the players page
// at 40,000 players read from its index.
#include "engine/net/HttpClient.h"

#include "../../tools/stats-server/sqlite_store.h"
#include "PostgresCluster.h"
#include "StatsServerProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::HttpClient;
using testing_support::StatsServer;

// The cluster the PostgreSQL cases share, started on first use (or why there is none).
testing_support::PostgresCluster& Cluster() {
    static auto cluster = std::make_unique<testing_support::PostgresCluster>();
    return *cluster;
}

#define SKIP_WITHOUT_POSTGRES()                                                                              \
    do {                                                                                                     \
        if (!Cluster().skipReason().empty()) GTEST_SKIP() << Cluster().skipReason();                         \
        ASSERT_TRUE(Cluster().error().empty()) << Cluster().error();                                         \
    } while (0)

long Report(const StatsServer& server, const std::string& gaid, const std::string& query,
            const std::string& requestId = "") {
    engine::HttpHeaders headers;
    if (!requestId.empty()) headers.emplace_back("X-Request-Id", requestId);
    return HttpClient::GetSync(
               server.Url("/games/progress?game_id=g&gaid=" + gaid + "&" + query + "&is_new_record=True"),
               headers)
        .status;
}

// The players table's rows as "gaid coins logins reports", in the page's order.
std::vector<std::string> TableRows(const std::string& page) {
    static const std::regex row(
        R"(<tr><td>g</td><td><a href="[^"]*">([^<]*)</a></td><td>([^<]*)</td><td>([0-9]+)</td>)"
        R"(<td>[^<]*</td><td>([0-9]+)</td></tr>)");
    std::vector<std::string> rows;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it)
        rows.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str());
    return rows;
}

std::string Get(const StatsServer& server, const std::string& path) {
    engine::HttpLimits limits;
    limits.maxBodyBytes = 16u << 20;
    return HttpClient::GetSync(server.Url(path), {}, limits).body;
}

class StoreTest : public testing::TestWithParam<std::string> {
  protected:
    std::string Database() {
        if (GetParam() == "sqlite") return (_dir / "progress.db").string();
        return Cluster().NewDatabase();
    }
    testing_support::TempDir _dir;
};

TEST_P(StoreTest, StoresEachReportOnceAndPagesPlayersByTheirLatestReport) {
    if (GetParam() == "postgresql") SKIP_WITHOUT_POSTGRES();
    const std::string db = Database();
    const std::string odd = "%3Cb%3E%26%27x%22"; // <b>&'x"
    {
        StatsServer server({"--db", db});
        ASSERT_GT(server.port(), 0);
        EXPECT_EQ(Report(server, "p1", "score=3", "a1"), 200);
        EXPECT_EQ(Report(server, "p1", "score=5", "a2"), 200);
        EXPECT_EQ(Report(server, "p1", "score=5", "a2"), 200) << "a repeat is answered, and not stored";
        EXPECT_EQ(Report(server, "p1", "type=fb_login", "a3"), 200);
        EXPECT_EQ(Report(server, odd, "score=9", "b1"), 200);
        // Without a request id each report is a report of its own.
        EXPECT_EQ(Report(server, "p3", "score=1"), 200);
        EXPECT_EQ(Report(server, "p3", "score=1"), 200);

        const std::string page = Get(server, "/players");
        EXPECT_EQ(TableRows(page),
                  (std::vector<std::string>{"p3 1 0 2", "&lt;b&gt;&amp;&#39;x&quot; 9 0 1", "p1 5 1 3"}));
        EXPECT_EQ(page.find("<b>&'x"), std::string::npos);
        EXPECT_NE(page.find("page 1 of 1 (3 players)"), std::string::npos);
        EXPECT_NE(page.find("href=\"/players/player?game_id=g&amp;gaid=%3Cb%3E%26%27x%22\""),
                  std::string::npos);

        // A page at a time; a page past the end shows the last one.
        struct Case {
            std::string query;
            std::vector<std::string> rows;
            std::string where;
        };
        const Case cases[] = {
            {"page=2&per=1", {"&lt;b&gt;&amp;&#39;x&quot; 9 0 1"}, "page 2 of 3 (3 players)"},
            {"page=99&per=1", {"p1 5 1 3"}, "page 3 of 3 (3 players)"},
            {"page=1&per=2", {"p3 1 0 2", "&lt;b&gt;&amp;&#39;x&quot; 9 0 1"}, "page 1 of 2 (3 players)"},
            {"page=x&per=0", {"p3 1 0 2"}, "page 1 of 3 (3 players)"},
        };
        for (const auto& c : cases) {
            const std::string paged = Get(server, "/players?" + c.query);
            EXPECT_EQ(TableRows(paged), c.rows) << c.query;
            EXPECT_NE(paged.find(c.where), std::string::npos) << c.query;
        }

        // The player's own page: the reports, the latest first, with their request ids.
        const std::string own = Get(server, "/players/player?game_id=g&gaid=p1");
        const auto a3 = own.find("<td>c:a3</td>"), a2 = own.find("<td>c:a2</td>"),
                   a1 = own.find("<td>c:a1</td>");
        ASSERT_NE(a1, std::string::npos) << own;
        EXPECT_TRUE(a3 < a2 && a2 < a1);
        EXPECT_EQ(own.find("<td>c:a2</td>", a2 + 1), std::string::npos) << "the repeat was not stored";
        EXPECT_NE(
            own.find("{&quot;is_new_record&quot;:&quot;True&quot;,&quot;type&quot;:&quot;fb_login&quot;}"),
            std::string::npos);
        const std::string oddPage = Get(server, "/players/player?game_id=g&gaid=" + odd);
        EXPECT_NE(oddPage.find("Player &lt;b&gt;&amp;&#39;x&quot;"), std::string::npos);
        EXPECT_EQ(oddPage.find("<b>&'x"), std::string::npos);
        EXPECT_EQ(HttpClient::GetSync(server.Url("/players/player?game_id=g&gaid=nobody")).status, 404);
        server.Stop();
    }
    // Kept across a restart, and added to.
    StatsServer again({"--db", db});
    EXPECT_EQ(Report(again, "p1", "score=2", "a4"), 200);
    EXPECT_EQ(Report(again, "p1", "score=5", "a2"), 200);
    EXPECT_EQ(TableRows(Get(again, "/players?per=1")), (std::vector<std::string>{"p1 2 1 4"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// Two servers on one PostgreSQL take the same players' reports at once, each report
// sent to both (a client that retries elsewhere), some to one only: every report is
// stored exactly once, and both servers show the same players.
TEST(StatsServerStoreTest, TwoServersOnOnePostgresNeitherLoseNorDoubleAReport) {
    SKIP_WITHOUT_POSTGRES();
    const std::string db = Cluster().NewDatabase();
    StatsServer a({"--db", db}), b({"--db", db});
    ASSERT_GT(a.port(), 0);
    ASSERT_GT(b.port(), 0);
    constexpr int THREADS = 6, REPORTS = 40, PLAYERS_EACH = 3;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    static_assert(THREADS * REPORTS == 240);
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < REPORTS; ++n) {
                const std::string gaid = "p" + std::to_string(t * PLAYERS_EACH + n % PLAYERS_EACH);
                const std::string id = "t" + std::to_string(t) + "-" + std::to_string(n);
                const std::string query = "score=" + std::to_string(n);
                if (n % 4 != 3 && Report(a, gaid, query, id) != 200) ++failures;
                if (Report(b, gaid, query, id) != 200) ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    const std::string dbName = db.substr(db.rfind('/') + 1);
    EXPECT_EQ(Cluster().Psql("SELECT count(*), count(DISTINCT request_id) FROM progress", dbName), "240|240");
    EXPECT_EQ(Cluster().Psql("SELECT sum(reports) FROM players", dbName), "240");
    const auto rows = TableRows(Get(a, "/players?per=100"));
    EXPECT_EQ(rows, TableRows(Get(b, "/players?per=100")));
    ASSERT_EQ(rows.size(), static_cast<size_t>(THREADS * PLAYERS_EACH));
    for (const auto& row : rows) {
        std::istringstream fields(row);
        std::string gaid;
        long long coins = 0, logins = 0, reports = 0;
        fields >> gaid >> coins >> logins >> reports;
        // Each player's coins are their last report's score.
        const int k = std::stoi(gaid.substr(1)) % PLAYERS_EACH;
        EXPECT_EQ(coins, (REPORTS - 1) - ((REPORTS - 1 - k) % PLAYERS_EACH)) << row;
        EXPECT_EQ(reports, (REPORTS - k + PLAYERS_EACH - 1) / PLAYERS_EACH) << row;
    }
}

// Rows of a query on a SQLite file, each row's columns joined by "|".
std::vector<std::string> SqliteRows(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    const auto* text = sqlite3_column_text(stmt, c);
                    row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
                }
                rows.push_back(row);
            }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// 40,000 players (seeded straight into the store): the page query walks the players'
// index in order (no sort of all players, no look at the reports), and the last page
// holds the players who reported first.
TEST(StatsServerStoreTest, ThePlayersPageAtFortyThousandPlayersReadsItsIndex) {
    testing_support::TempDir dir;
    const std::string db = (dir / "progress.db").string();
    {
        StatsServer server({"--db", db});
        ASSERT_GT(server.port(), 0);
        server.Stop();
    }
    ASSERT_TRUE(
        SqliteRows(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
                       "INSERT INTO players (game_id, gaid, coins, coins_time, logins, reports, last_time) "
                       "SELECT 'g', printf('p%05d', i), i, 1000000 + i, 0, 2, 1000000 + i FROM n")
            .empty());
    ASSERT_TRUE(SqliteRows(db,
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 79999) "
                           "INSERT INTO progress (time, game_id, gaid, parameters, request_id) "
                           "SELECT 1000000 + i / 2, 'g', printf('p%05d', i / 2), "
                           "json_object('score', CAST(i / 2 - i % 2 AS TEXT)), 'seed-' || i FROM n")
                    .empty());
    ASSERT_EQ(SqliteRows(db, "SELECT count(*) FROM players"), std::vector<std::string>{"40000"});

    std::string plan;
    for (const auto& row :
         SqliteRows(db, std::string("EXPLAIN QUERY PLAN ") + stats_server::STATS_SQLITE_PLAYERS_PAGE))
        plan += row + "\n";
    EXPECT_NE(plan.find("USING INDEX players_by_last"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("progress"), std::string::npos) << plan;

    StatsServer server({"--db", db});
    ASSERT_GT(server.port(), 0);
    const auto asked = std::chrono::steady_clock::now();
    const std::string last = Get(server, "/players?page=800&per=50");
    // A generous bound (the goal, 100 ms, is the benchmark's): it took a minute before.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    EXPECT_NE(last.find("page 800 of 800 (40000 players)"), std::string::npos);
    const auto rows = TableRows(last);
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows.front(), "p00049 49 0 2");
    EXPECT_EQ(rows.back(), "p00000 0 0 2");
    // The plot shows this page's players, and only them.
    EXPECT_NE(last.find(">g p00049</text>"), std::string::npos);
    EXPECT_EQ(last.find(">g p00050</text>"), std::string::npos);
    EXPECT_EQ(TableRows(Get(server, "/players?per=1")), std::vector<std::string>{"p39999 39999 0 2"});
}

// A store written by an older server (reports only, no request ids, any text as a
// score) opens as it is: its players are summed from its reports.
TEST(StatsServerStoreTest, AStoreOfAnOlderServerGetsItsPlayersFromItsReports) {
    testing_support::TempDir dir;
    const std::string db = (dir / "old.db").string();
    SqliteRows(db,
               "CREATE TABLE progress (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, game_id TEXT NOT NULL, "
               "gaid TEXT NOT NULL, parameters TEXT NOT NULL)");
    SqliteRows(db, "INSERT INTO progress (time, game_id, gaid, parameters) VALUES "
                   "(1000, 'g', 'a', '{\"score\":\"4\"}'), (2000, 'g', 'a', '{\"type\":\"fb_login\"}'), "
                   "(3000, 'g', 'a', '{\"score\":\"1e400\"}'), (2500, 'g', 'b', '{\"score\":\"7\"}')");
    StatsServer server({"--db", db});
    ASSERT_GT(server.port(), 0);
    EXPECT_EQ(TableRows(Get(server, "/players")), (std::vector<std::string>{"a 4 1 3", "b 7 0 1"}));
    EXPECT_EQ(Report(server, "a", "score=6", "n1"), 200);
    EXPECT_EQ(TableRows(Get(server, "/players?per=1")), std::vector<std::string>{"a 6 1 4"});
    EXPECT_EQ(Get(server, "/players/player?game_id=g&gaid=a").find("nan"), std::string::npos);
}

// "ok" means stored: while the test holds the database's write lock the report waits
// unanswered, and it is answered, and stored once, when the lock goes.
TEST(StatsServerStoreTest, AReportIsAnsweredOnlyOnceItIsStored) {
    testing_support::TempDir dir;
    const std::string db = (dir / "progress.db").string();
    StatsServer server({"--db", db});
    ASSERT_GT(server.port(), 0);
    ASSERT_EQ(Report(server, "p1", "score=1", "r1"), 200);
    sqlite3* lock = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<long> status{-1};
    std::thread report([&] { status = Report(server, "p1", "score=2", "r2"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(status, -1) << "answered while the store could not have written it";
    sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(lock);
    report.join();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(SqliteRows(db, "SELECT request_id FROM progress ORDER BY id"),
              (std::vector<std::string>{"c:r1", "c:r2"}));
}

} // namespace
