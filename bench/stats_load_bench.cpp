// Load on the development stats server over loopback: N simulated players, each
// sending its progress reports (one per coin, with a request id) and an access check
// every tenth report, from C client connections, against one server on SQLite, one on
// PostgreSQL, and two on one PostgreSQL (players split between them, 1 % of the reports
// sent again to the other server, as a client that retries elsewhere would). Meanwhile a
// reader asks for /players. Prints reports per second, latency percentiles, and the
// count of stored reports against the reports sent (nothing lost, nothing doubled).
//
// Then the players page at scale: a store seeded straight with P players and R reports
// (40,000 and 4,000,000 by default), its first, middle and last pages timed, and the
// latency of reports sent while /players is read.
//
//   stats_load_bench [--players N] [--reports M] [--clients C] [--rounds K]
//                    [--only sqlite|postgres|postgres2|scale] [--seed-players P] [--seed-reports R]
//
// PostgreSQL runs come from a throw-away cluster the benchmark starts (Debian's
// postgresql, under /usr/lib/postgresql) and stops; without it they are left out.
// Everything is bounded: at most 10 minutes of load a run, loopback only.
#include "PostgresCluster.h"

#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Drives child server processes with HTTP traffic and prints the timings as Markdown table rows.
// main parses the options, makes a temporary folder, and for each wanted store starts Server
// objects through Spawn and passes their ports to Load, or passes the store to Scale, which seeds
// it and starts the server itself. Client and reader threads gather request times into Latencies,
// and percentiles are taken after those threads are joined. Servers must stop before their
// database goes away, so each lives in a scope that ends before main drops the cluster and removes
// the folder.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// main clamps the numbers it reads to at least 1 (50 for the seed sizes). Load relies on this
// because it steps through players by `clients`, and Seed because it divides by the player count.
struct Options {
    int players = 1000;
    int reports = 100;
    int clients = 64;
    int rounds = 1;
    // Empty runs everything; otherwise it is compared whole with each run's name, so an unlisted
    // word runs nothing.
    std::string only;
    int seedPlayers = 40000;
    long long seedReports = 4000000;
};

// Without `background` it waits for the child and returns its exit code, or -1 when a signal ended
// it. With `background` it returns 0 as soon as the child is started, and the caller must reap the
// pid. With `outFd` the child's stdout goes to a pipe whose read end the caller must close,
// instead of to the log.
int Spawn(std::vector<std::string> args, const std::string& log, pid_t* background = nullptr,
          int* outFd = nullptr) {
    // The pointers lead into `args`, which is taken by value so that the strings are writable and
    // outlive the spawn call.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    int pipeFds[2] = {-1, -1};
    if (outFd) {
        if (pipe(pipeFds) != 0) return -1;
        // File actions run in the child in the order they were added: stdout becomes the pipe's
        // write end, then the unused read end is closed.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
    }
    // stderr is opened separately from stdout and several servers share one log, so O_APPEND is
    // what keeps their writes from landing on top of each other.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    pid_t pid = -1;
    const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (outFd) {
        // The parent must drop its own write end, or a read would never see end of file when the
        // child exits without printing.
        close(pipeFds[1]);
        *outFd = pipeFds[0];
    }
    if (r != 0) return -1;
    if (background) {
        *background = pid;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The stats server binary on a free port.
class Server {
  public:
    // Blocks until the server prints its first line, which carries the port the system chose for
    // `--port 0`. If the server exits first or the line has another form, the port stays 0.
    Server(const std::string& db, const std::string& log) {
        int out = -1;
        if (Spawn({ZENTRIX_STATS_SERVER_BIN, "--port", "0", "--db", db, "--requests-kept", "1000",
                   "--threads", "128"},
                  log, &_pid, &out) != 0)
            return;
        FILE* f = fdopen(out, "r");
        char line[128] = {};
        if (f && std::fgets(line, sizeof line, f)) std::sscanf(line, "listening on %d", &_port);
        if (f) std::fclose(f);
    }
    // Waits for the process to end after asking it to stop, so whoever opens the database next
    // does not share it with this server. Scale depends on this before seeding.
    ~Server() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    int port() const { return _port; }

  private:
    pid_t _pid = -1;
    int _port = 0;
};

// A throw-away PostgreSQL cluster with the server's default durability (a commit waits
// for its WAL flush), as a deployment runs it.
using Cluster = testing_support::PostgresCluster;

// Threads add their samples under the mutex. Percentile takes no lock and reorders the samples, so
// it is called after the threads that add have been joined.
struct Latencies {
    std::mutex mutex;
    std::vector<double> ms;
    void Add(const std::vector<double>& more) {
        std::lock_guard lock(mutex);
        ms.insert(ms.end(), more.begin(), more.end());
    }
    double Percentile(double p) {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        // With 1000 samples, p99 reads index 990. With the 20 samples Scale takes per page, 0.99 *
        // 20 = 19.8 gives index 19, the slowest. The min keeps p = 100 inside the vector.
        return ms[std::min(ms.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(ms.size())))];
    }
};

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// "count|distinct request ids|sum of the players' report counts" of a store.
std::string Count(const std::string& db) {
    // Three equal numbers mean each report was stored once and counted once. A first number above
    // the second shows a request id stored twice, and a third that differs shows player totals out
    // of step with the rows.
    const std::string sql =
        "SELECT (SELECT count(*) FROM progress), (SELECT count(DISTINCT request_id) FROM progress), "
        "(SELECT sum(reports) FROM players)";
    // rfind with position 0 can match at the start alone, so this is a prefix test; anything else
    // is taken as an SQLite file path.
    if (db.rfind("postgresql://", 0) == 0) {
        PGconn* c = PQconnectdb(db.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        // The text is copied into a string before PQclear and PQfinish free the buffers it comes
        // from. A failed connection also ends here, with its error message in place of the counts.
        std::string out =
            PQresultStatus(r) == PGRES_TUPLES_OK
                ? std::string(PQgetvalue(r, 0, 0)) + "|" + PQgetvalue(r, 0, 1) + "|" + PQgetvalue(r, 0, 2)
                : PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        return out;
    }
    sqlite3* d = nullptr;
    std::string out = "?";
    if (sqlite3_open(db.c_str(), &d) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(d, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = std::to_string(sqlite3_column_int64(s, 0)) + "|" +
                  std::to_string(sqlite3_column_int64(s, 1)) + "|" +
                  std::to_string(sqlite3_column_int64(s, 2));
        sqlite3_finalize(s);
    }
    sqlite3_close(d);
    return out;
}

// The load run on servers `ports` (players split between them); prints one table row.
void Load(const std::string& name, const std::vector<int>& ports, const std::string& db, const Options& o) {
    // A resend goes to index 1 - home, so this function takes one or two ports, not more.
    const bool retries = ports.size() > 1;
    Latencies reports, access, pages;
    std::atomic<long long> failed{0}, resent{0};
    std::atomic<bool> done{false};
    const auto deadline = Clock::now() + std::chrono::minutes(10);
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < o.clients; ++c)
        clients.emplace_back([&, c] {
            // Each thread has its own connections, one per server, so clients do not wait on each
            // other's sockets and keep-alive leaves connection set-up out of most timings.
            std::vector<std::unique_ptr<httplib::Client>> to;
            for (int port : ports) {
                to.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
                to.back()->set_keep_alive(true);
                to.back()->set_tcp_nodelay(true);
                to.back()->set_read_timeout(30, 0);
            }
            // Samples stay in the thread until its end, so the shared mutex adds nothing to the
            // requests being timed.
            std::vector<double> mine, checks;
            // Client c owns players c, c + clients, c + 2 * clients and so on, so one thread sends
            // all of a player's reports, in order. With 1000 players and 64 clients, client 0 has
            // the 16 players 0, 64, ... 960. The deadline is tested once per pass over those
            // players, so a pass already begun is finished.
            for (int n = 0; n < o.reports && Clock::now() < deadline; ++n)
                for (int p = c; p < o.players; p += o.clients) {
                    const size_t home = static_cast<size_t>(p) % to.size();
                    const std::string gaid = "player-" + std::to_string(p);
                    const std::string path = "/games/progress?game_id=com.zentrix.game&gaid=" + gaid +
                                             "&score=" + std::to_string(n + 1) + "&is_new_record=True";
                    // The id is fixed by player and report number, so the resend below carries the
                    // same id and can be recognised as the same report.
                    const httplib::Headers headers{{"X-Request-Id", gaid + "-" + std::to_string(n)}};
                    auto t = Clock::now();
                    auto r = to[home]->Get(path.c_str(), headers);
                    mine.push_back(MsSince(t));
                    if (!r || r->status != 200) ++failed;
                    // 7 and 100 share no factor, so each player hits this once in any 100
                    // consecutive reports, at different points for different players: player 0 at
                    // n = 0, player 1 at n = 67 (131 + 469 = 600). The resend is not included in
                    // the latencies.
                    if (retries && (p * 131 + n * 7) % 100 == 0) {
                        auto again = to[1 - home]->Get(path.c_str(), headers);
                        if (!again || again->status != 200) ++failed;
                        ++resent;
                    }
                    // The first report also brings a check, so 100 reports make 10 checks, at n =
                    // 0, 10, ... 90.
                    if (n % 10 == 0) {
                        const std::string check = "/c/s?package=com.zentrix.game&gaid=" + gaid;
                        t = Clock::now();
                        auto a = to[home]->Get(check.c_str(), {{"vd", "true"}});
                        checks.push_back(MsSince(t));
                        if (!a || a->status != 200) ++failed;
                    }
                }
            reports.Add(mine);
            access.Add(checks);
        });
    // Reads from the first server only, with a 20 ms pause after each answer, as a light load
    // beside the clients.
    std::thread reader([&] {
        httplib::Client client("127.0.0.1", ports[0]);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        std::vector<double> mine;
        while (!done) {
            auto t = Clock::now();
            auto r = client.Get("/players?per=50");
            mine.push_back(MsSince(t));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pages.Add(mine);
    });
    for (auto& t : clients)
        t.join();
    // Taken before the reader is stopped, so its last request and pause do not lower the reports
    // per second.
    const double seconds = MsSince(start) / 1000.0;
    // The reader loops until it sees this flag, so it must be set before the join.
    done = true;
    reader.join();
    const long long sent = static_cast<long long>(o.players) * o.reports;
    std::printf("| %s | %d × %d | %d | %.0f | %.2f | %.2f | %.2f | %.2f | %.1f | %.1f | %lld + %lld again | "
                "%s | %lld |\n",
                name.c_str(), o.players, o.reports, o.clients, static_cast<double>(sent) / seconds,
                reports.Percentile(50), reports.Percentile(99), access.Percentile(50), access.Percentile(99),
                pages.Percentile(50), pages.Percentile(99), sent, resent.load(), Count(db).c_str(),
                failed.load());
    std::fflush(stdout);
}

// Seeds a store with `players` players and `total` reports straight in SQL.
bool Seed(const std::string& db, int players, long long total) {
    // With the defaults each player gets 4,000,000 / 40,000 = 100 reports.
    const long long each = total / players;
    if (db.rfind("postgresql://", 0) == 0) {
        PGconn* c = PQconnectdb(db.c_str());
        // Report i belongs to player i % players with score i / players, so a player's scores run
        // from 0 to 99 with the defaults. The players row repeats what those reports add up to:
        // best score 99, 100 reports, and the time of the last one, 3,960,000 + i after the base.
        // ANALYZE gives the planner statistics for the new rows.
        const std::string sql =
            "INSERT INTO progress (time, game_id, gaid, parameters, request_id) SELECT 1700000000000 + i, "
            "'g', "
            "'p' || (i % " +
            std::to_string(players) + "), '{\"score\":\"' || (i / " + std::to_string(players) +
            ") || '\",\"is_new_record\":\"True\"}', 'seed-' || i FROM generate_series(0, " +
            std::to_string(total - 1) +
            ") i;"
            "INSERT INTO players SELECT 'g', 'p' || i, " +
            std::to_string(each - 1) + ", 0, 0, " + std::to_string(each) + ", 1700000000000 + " +
            std::to_string(total - players) + " + i FROM generate_series(0, " + std::to_string(players - 1) +
            ") i; ANALYZE;";
        // PQexec runs the whole string, stops at the first error and returns the last result, so
        // one status check covers both inserts and ANALYZE.
        PGresult* r = PQexec(c, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) std::fprintf(stderr, "seed: %s\n", PQerrorMessage(c));
        PQclear(r);
        PQfinish(c);
        return ok;
    }
    sqlite3* d = nullptr;
    if (sqlite3_open(db.c_str(), &d) != SQLITE_OK) return false;
    // Builds the same rows as the PostgreSQL branch, with recursive queries as the number source.
    // The single transaction avoids a commit per statement, and ANALYZE follows once the rows are
    // committed.
    const std::string sql =
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(total - 1) +
        ") INSERT INTO progress (time, game_id, gaid, parameters, request_id) SELECT 1700000000000 + i, 'g', "
        "'p' || (i % " +
        std::to_string(players) + "), json_object('score', CAST(i / " + std::to_string(players) +
        " AS TEXT), 'is_new_record', 'True'), 'seed-' || i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(players - 1) + ") INSERT INTO players SELECT 'g', 'p' || i, " +
        std::to_string(each - 1) + ", 0, 0, " + std::to_string(each) + ", 1700000000000 + " +
        std::to_string(total - players) + " + i FROM n; COMMIT; ANALYZE;";
    char* error = nullptr;
    const bool ok = sqlite3_exec(d, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "seed: %s\n", error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(d);
    return ok;
}

// The players page of a seeded store: first, middle and last pages, and reports sent
// while a reader asks for pages.
void Scale(const std::string& name, const std::string& db, const Options& o, const std::string& log) {
    {
        // Destroyed at the end of this block, so the server has exited before Seed writes to the
        // store directly.
        Server schema(db, log); // creates the tables
    }
    const auto seeding = Clock::now();
    if (!Seed(db, o.seedPlayers, o.seedReports)) return;
    const double seeded = MsSince(seeding) / 1000.0;
    Server server(db, log);
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(60, 0);
    // Rounds up: 40,000 players at 50 a page make 800 pages, and 40,001 would make 801.
    const int pages = (o.seedPlayers + 49) / 50;
    Latencies first, middle, last, reports, readerPages;
    // The three pages take turns, so a slow moment or a warming cache is spread over them. This
    // ends before the writers start, so these times are for a server with no other load from here.
    for (int i = 0; i < 20; ++i)
        for (auto [page, into] :
             {std::pair{1, &first}, std::pair{pages / 2, &middle}, std::pair{pages, &last}}) {
            const std::string path = "/players?per=50&page=" + std::to_string(page);
            auto t = Clock::now();
            auto r = client.Get(path.c_str());
            into->Add({MsSince(t)});
            if (!r || r->status != 200) std::fprintf(stderr, "page %d failed\n", page);
        }
    std::atomic<bool> done{false};
    std::thread reader([&] {
        httplib::Client c("127.0.0.1", server.port());
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);
        c.set_read_timeout(60, 0);
        int page = 1;
        while (!done) {
            const std::string path = "/players?per=50&page=" + std::to_string(page);
            page = page % pages + 97;
            auto t = Clock::now();
            c.Get(path.c_str());
            readerPages.Add({MsSince(t)});
        }
    });
    std::vector<std::thread> writers;
    // Four writers send 1000 reports each. n * 4 + w differs for every report, and the factor 37
    // spreads neighbouring reports over distant players. The ids begin with "scale-", so they
    // cannot equal a seeded "seed-" id.
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            httplib::Client c("127.0.0.1", server.port());
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            std::vector<double> mine;
            for (int n = 0; n < 1000; ++n) {
                const std::string path = "/games/progress?game_id=g&gaid=p" +
                                         std::to_string((n * 4 + w) * 37 % o.seedPlayers) +
                                         "&score=" + std::to_string(n) + "&is_new_record=True";
                auto t = Clock::now();
                c.Get(path.c_str(),
                      {{"X-Request-Id", "scale-" + std::to_string(w) + "-" + std::to_string(n)}});
                mine.push_back(MsSince(t));
            }
            reports.Add(mine);
        });
    for (auto& t : writers)
        t.join();
    done = true;
    reader.join();
    std::printf(
        "| %s | %d | %lld | %.0f s | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %.2f / %.2f |\n",
        name.c_str(), o.seedPlayers, o.seedReports, seeded, first.Percentile(50), first.Percentile(99),
        middle.Percentile(50), middle.Percentile(99), last.Percentile(50), last.Percentile(99),
        readerPages.Percentile(50), readerPages.Percentile(99), reports.Percentile(50),
        reports.Percentile(99));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--players")
            o.players = std::clamp(std::atoi(value.c_str()), 1, 100000);
        else if (arg == "--reports")
            o.reports = std::clamp(std::atoi(value.c_str()), 1, 10000);
        else if (arg == "--clients")
            o.clients = std::clamp(std::atoi(value.c_str()), 1, 256);
        else if (arg == "--rounds")
            o.rounds = std::clamp(std::atoi(value.c_str()), 1, 20);
        else if (arg == "--only")
            o.only = value;
        else if (arg == "--seed-players")
            o.seedPlayers = std::clamp(std::atoi(value.c_str()), 50, 1000000);
        else if (arg == "--seed-reports")
            o.seedReports = std::clamp(std::atoll(value.c_str()), 50LL, 100000000LL);
        else {
            std::fprintf(stderr, "stats_load_bench: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    // Keeps at least one report per player; otherwise the division in Seed would give 0 and the
    // players rows a score of -1.
    o.seedReports = std::max<long long>(o.seedReports, o.seedPlayers);
    std::string pattern = (fs::temp_directory_path() / "zentrix-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the path is read from `pattern` after this call.
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;
    const std::string log = (dir / "servers.log").string();
    std::unique_ptr<Cluster> cluster;
    auto wants = [&](const std::string& what) { return o.only.empty() || o.only == what; };
    // Starts the cluster at the first run that needs it. A failed one is kept too, so the start is
    // not tried again and the message appears once.
    auto postgres = [&]() -> Cluster* {
        if (!cluster) {
            cluster = std::make_unique<Cluster>(Cluster::Durability::serverDefaults);
            if (!cluster->ok())
                std::fprintf(stderr, "stats_load_bench: no PostgreSQL cluster; its runs are left out\n");
        }
        return cluster->ok() ? cluster.get() : nullptr;
    };
    if (wants("sqlite") || wants("postgres") || wants("postgres2")) {
        std::printf("| store | players × reports | clients | reports/s | report p50 ms | report p99 ms | "
                    "access p50 ms "
                    "| access p99 ms | /players p50 ms | /players p99 ms | reports sent | stored, distinct "
                    "ids, players' "
                    "sum | failed |\n|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---|---:|\n");
        for (int round = 0; round < o.rounds; ++round) {
            if (wants("sqlite")) {
                // A fresh database for each round, so the counts printed in a row belong to that
                // round alone.
                const std::string db = (dir / ("load" + std::to_string(round) + ".db")).string();
                Server server(db, log);
                Load("SQLite, one server", {server.port()}, db, o);
            }
            if (wants("postgres"))
                if (Cluster* c = postgres()) {
                    const std::string db = c->NewDatabase();
                    Server server(db, log);
                    Load("PostgreSQL, one server", {server.port()}, db, o);
                }
            if (wants("postgres2"))
                if (Cluster* c = postgres()) {
                    const std::string db = c->NewDatabase();
                    // Both servers share one database, which is what lets a report resent to the
                    // other server meet its first copy.
                    Server a(db, log), b(db, log);
                    Load("PostgreSQL, two servers", {a.port(), b.port()}, db, o);
                }
        }
    }
    if (wants("scale")) {
        std::printf(
            "\n| store | players | reports | seeding | page 1 p50 / p99 ms | middle page | last page | pages "
            "read during writes | reports meanwhile p50 / p99 ms "
            "|\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        Scale("SQLite", (dir / "scale.db").string(), o, log);
        if (Cluster* c = postgres()) Scale("PostgreSQL", c->NewDatabase(), o, log);
    }
    // All Server objects are out of scope by now, so none is still connected when the cluster is
    // dropped.
    cluster.reset();
    std::error_code ec;
    // The error_code overload does not throw, so a file that cannot be removed does not turn a
    // finished run into a failure.
    fs::remove_all(dir, ec);
    return 0;
}
