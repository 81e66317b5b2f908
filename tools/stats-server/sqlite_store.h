#pragma once
// The progress reports in SQLite, the embedded default: a file (WAL, so that the pages
// read while reports are written) or, for ":memory:", a database of this process only
// that two connections share. One connection writes (ReportWriter's thread), another
// reads for the pages. Every value goes in through bound parameters.
//
// Tables: progress (one row a report: time in ms since the epoch, game id, advertising
// id, the other query parameters as JSON, the request id, unique) and players (one row a
// player: the latest coin total and when it came, social logins, reports, the latest
// report's time), with the index the players page reads in order.
#include "store.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stats_server {

// The players page's query; its index is players_by_last.
inline constexpr const char* STATS_SQLITE_PLAYERS_PAGE =
    "SELECT game_id, gaid, coins, logins, reports, last_time FROM players "
    "ORDER BY last_time DESC, game_id, gaid LIMIT ? OFFSET ?";

inline constexpr const char* STATS_SQLITE_TABLES =
    "CREATE TABLE IF NOT EXISTS progress (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, "
    "game_id TEXT NOT NULL, gaid TEXT NOT NULL, parameters TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS players (game_id TEXT NOT NULL, gaid TEXT NOT NULL, coins INTEGER, "
    "coins_time INTEGER, logins INTEGER NOT NULL DEFAULT 0, reports INTEGER NOT NULL DEFAULT 0, "
    "last_time INTEGER NOT NULL, PRIMARY KEY (game_id, gaid));";

inline constexpr const char* STATS_SQLITE_INDEXES =
    "CREATE UNIQUE INDEX IF NOT EXISTS progress_request ON progress (request_id);"
    "CREATE INDEX IF NOT EXISTS progress_by_player ON progress (game_id, gaid, id);"
    "CREATE INDEX IF NOT EXISTS players_by_last ON players (last_time DESC, game_id, gaid);";

class SqliteStore final : public Store {
  public:
    explicit SqliteStore(const std::string& path) {
        // Without memory statistics SQLite takes no process-wide lock for each allocation,
        // which the page reader and the report writer would otherwise contend for. (Only
        // before SQLite starts; later it refuses and nothing changes.)
        static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
        (void)configured;
        static std::atomic<int> memoryDatabases{0};
        std::string name = path;
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        if (path == ":memory:") {
            // Shared between this store's two connections, and nothing else.
            name = "file:zentrix-stats-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
                   std::to_string(memoryDatabases++) + "?mode=memory&cache=shared";
            flags |= SQLITE_OPEN_URI;
            _memory = true;
        }
        if (!Open(name, flags, _writer)) return;
        // The writer never checkpoints (a checkpoint syncs the file, which would stall the
        // batch that happens to trigger it); a thread of its own does, without blocking it.
        if (!_memory &&
            !Exec(_writer,
                  "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;"))
            return;
        if (!Migrate()) return;
        if (!Open(name, flags, _reader)) return;
        if (!_memory) {
            if (!Open(name, flags, _checkpointer)) return;
            _checkpoints = std::thread([this] { Checkpoints(); });
        }
        // In the shared memory database a reader would lock the tables against the writer.
        if (_memory) Exec(_reader, "PRAGMA read_uncommitted=1;");
    }
    ~SqliteStore() override {
        if (_checkpoints.joinable()) {
            {
                std::lock_guard lock(_stopMutex);
                _stopping = true;
            }
            _stop.notify_all();
            _checkpoints.join();
        }
        sqlite3_close(_checkpointer);
        sqlite3_close(_reader);
        sqlite3_close(_writer);
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::string error() const override { return _error; }

    bool Write(const std::vector<Report>& batch, std::string& error) override {
        std::lock_guard lock(_writeMutex);
        if (!Exec(_writer, "BEGIN IMMEDIATE")) return Failed(error);
        sqlite3_stmt* insert =
            Prepare(_writer, "INSERT OR IGNORE INTO progress (time, game_id, gaid, parameters, "
                             "request_id) VALUES (?, ?, ?, ?, ?)");
        sqlite3_stmt* upsert = Prepare(
            _writer,
            "INSERT INTO players (game_id, gaid, coins, coins_time, logins, reports, last_time) "
            "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (game_id, gaid) DO UPDATE SET "
            "coins = CASE WHEN excluded.coins IS NOT NULL AND (players.coins_time IS NULL OR "
            "excluded.coins_time >= players.coins_time) THEN excluded.coins ELSE players.coins END, "
            "coins_time = CASE WHEN excluded.coins IS NOT NULL AND (players.coins_time IS NULL OR "
            "excluded.coins_time >= players.coins_time) THEN excluded.coins_time ELSE players.coins_time "
            "END, "
            "logins = players.logins + excluded.logins, reports = players.reports + excluded.reports, "
            "last_time = MAX(players.last_time, excluded.last_time)");
        bool ok = insert && upsert;
        std::vector<const Report*> stored;
        for (size_t i = 0; ok && i < batch.size(); ++i) {
            const Report& r = batch[i];
            const std::string parameters = r.ParametersText();
            sqlite3_bind_int64(insert, 1, r.time);
            BindText(insert, 2, r.gameId);
            BindText(insert, 3, r.gaid);
            BindText(insert, 4, parameters);
            BindText(insert, 5, r.requestId);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            if (ok && sqlite3_changes(_writer) == 1) stored.push_back(&r);
            sqlite3_reset(insert);
        }
        for (const PlayerDelta& d : ok ? Deltas(stored) : std::vector<PlayerDelta>{}) {
            BindText(upsert, 1, d.gameId);
            BindText(upsert, 2, d.gaid);
            if (d.coins) {
                sqlite3_bind_int64(upsert, 3, *d.coins);
                sqlite3_bind_int64(upsert, 4, d.coinsTime);
            } else {
                sqlite3_bind_null(upsert, 3);
                sqlite3_bind_null(upsert, 4);
            }
            sqlite3_bind_int64(upsert, 5, d.logins);
            sqlite3_bind_int64(upsert, 6, d.reports);
            sqlite3_bind_int64(upsert, 7, d.lastTime);
            ok = sqlite3_step(upsert) == SQLITE_DONE;
            sqlite3_reset(upsert);
            if (!ok) break;
        }
        if (!ok) _error = sqlite3_errmsg(_writer);
        sqlite3_finalize(insert);
        sqlite3_finalize(upsert);
        if (ok && Exec(_writer, "COMMIT")) return true;
        const std::string why = sqlite3_errmsg(_writer);
        Exec(_writer, "ROLLBACK");
        error = why;
        return false;
    }

    long long PlayerCount() override {
        std::lock_guard lock(_readMutex);
        long long n = 0;
        Query(_reader, "SELECT count(*) FROM players", {},
              [&](sqlite3_stmt* s) { n = sqlite3_column_int64(s, 0); });
        return n;
    }

    std::vector<PlayerSummary> Players(long long offset, int limit) override {
        std::lock_guard lock(_readMutex);
        std::vector<PlayerSummary> out;
        Query(_reader, STATS_SQLITE_PLAYERS_PAGE, {std::to_string(limit), std::to_string(offset)},
              [&](sqlite3_stmt* s) { out.push_back(Summary(s)); });
        return out;
    }

    std::optional<PlayerSummary> Player(const std::string& gameId, const std::string& gaid) override {
        std::lock_guard lock(_readMutex);
        std::optional<PlayerSummary> out;
        Query(_reader,
              "SELECT game_id, gaid, coins, logins, reports, last_time FROM players WHERE game_id = ? AND "
              "gaid = ?",
              {gameId, gaid}, [&](sqlite3_stmt* s) { out = Summary(s); });
        return out;
    }

    std::vector<HistoryRow> History(const std::string& gameId, const std::string& gaid, long long offset,
                                    int limit) override {
        std::lock_guard lock(_readMutex);
        std::vector<HistoryRow> out;
        Query(_reader,
              "SELECT time, request_id, parameters FROM progress WHERE game_id = ? AND gaid = ? "
              "ORDER BY id DESC LIMIT ? OFFSET ?",
              {gameId, gaid, std::to_string(limit), std::to_string(offset)}, [&](sqlite3_stmt* s) {
                  out.push_back({sqlite3_column_int64(s, 0), Text(s, 1), Text(s, 2)});
              });
        return out;
    }

    std::vector<ScorePoint> Scores(const std::string& gameId, const std::string& gaid, int limit) override {
        std::lock_guard lock(_readMutex);
        std::vector<ScorePoint> out;
        // Only scores stored as decimal integers (older stores took any text).
        Query(_reader,
              "SELECT time, s FROM (SELECT id, time, json_extract(parameters, '$.score') AS s FROM progress "
              "WHERE game_id = ? AND gaid = ? ORDER BY id DESC LIMIT ?) "
              "WHERE s IS NOT NULL AND CAST(CAST(s AS INTEGER) AS TEXT) = s ORDER BY id",
              {gameId, gaid, std::to_string(limit)}, [&](sqlite3_stmt* s) {
                  out.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)});
              });
        return out;
    }

  private:
    void Checkpoints() {
        std::unique_lock lock(_stopMutex);
        while (!_stop.wait_for(lock, std::chrono::milliseconds(500), [this] { return _stopping; })) {
            lock.unlock();
            sqlite3_wal_checkpoint_v2(_checkpointer, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }
    bool Open(const std::string& name, int flags, sqlite3*& db) {
        if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            _error = db ? sqlite3_errmsg(db) : "cannot open";
            return false;
        }
        sqlite3_busy_timeout(db, 5000);
        return true;
    }
    bool Exec(sqlite3* db, const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        _error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    bool Failed(std::string& error) {
        error = _error;
        return false;
    }
    // Creates the tables, and brings a store of an older server up to date: the request
    // id column, and the players' summaries made from the reports it holds.
    bool Migrate() {
        if (!Exec(_writer, "BEGIN IMMEDIATE")) return false;
        bool hadPlayers = false, hadRequestId = false;
        Query(_writer, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'players'", {},
              [&](sqlite3_stmt*) { hadPlayers = true; });
        bool ok = Exec(_writer, STATS_SQLITE_TABLES);
        Query(_writer, "SELECT name FROM pragma_table_info('progress') WHERE name = 'request_id'", {},
              [&](sqlite3_stmt*) { hadRequestId = true; });
        if (ok && !hadRequestId) ok = Exec(_writer, "ALTER TABLE progress ADD COLUMN request_id TEXT");
        if (ok && !hadPlayers)
            ok = Exec(
                _writer,
                "INSERT INTO players (game_id, gaid, coins, coins_time, logins, reports, last_time) "
                "SELECT game_id, gaid, NULL, NULL, SUM(json_extract(parameters, '$.type') IS 'fb_login'), "
                "COUNT(*), MAX(time) FROM progress GROUP BY game_id, gaid;"
                "UPDATE players SET (coins, coins_time) = (SELECT CAST(s AS INTEGER), time FROM "
                "(SELECT id, time, json_extract(parameters, '$.score') AS s FROM progress q WHERE "
                "q.game_id = players.game_id AND q.gaid = players.gaid) WHERE s IS NOT NULL AND "
                "CAST(CAST(s AS INTEGER) AS TEXT) = s ORDER BY id DESC LIMIT 1);");
        if (ok) ok = Exec(_writer, STATS_SQLITE_INDEXES);
        if (ok) return Exec(_writer, "COMMIT");
        const std::string why = _error;
        Exec(_writer, "ROLLBACK");
        _error = why;
        return false;
    }
    sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            _error = sqlite3_errmsg(db);
            return nullptr;
        }
        return stmt;
    }
    // Runs `sql` with its parameters bound as texts (SQLite turns the numeric ones into
    // numbers where the column or LIMIT asks for one), calling `row` for each row.
    template <class F>
    void Query(sqlite3* db, const char* sql, const std::vector<std::string>& params, F&& row) {
        sqlite3_stmt* stmt = Prepare(db, sql);
        if (!stmt) return;
        for (size_t i = 0; i < params.size(); ++i)
            BindText(stmt, static_cast<int>(i + 1), params[i]);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            row(stmt);
        sqlite3_finalize(stmt);
    }
    static void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    static std::string Text(sqlite3_stmt* stmt, int column) {
        const auto* text = sqlite3_column_text(stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                    : std::string();
    }
    static PlayerSummary Summary(sqlite3_stmt* s) {
        PlayerSummary p;
        p.gameId = Text(s, 0);
        p.gaid = Text(s, 1);
        if (sqlite3_column_type(s, 2) != SQLITE_NULL) p.coins = sqlite3_column_int64(s, 2);
        p.logins = sqlite3_column_int64(s, 3);
        p.reports = sqlite3_column_int64(s, 4);
        p.lastTime = sqlite3_column_int64(s, 5);
        return p;
    }

    std::mutex _writeMutex, _readMutex;
    sqlite3* _writer = nullptr;
    sqlite3* _reader = nullptr;
    sqlite3* _checkpointer = nullptr;
    std::thread _checkpoints;
    std::mutex _stopMutex;
    std::condition_variable _stop;
    bool _stopping = false;
    bool _memory = false;
    std::string _error;
};

} // namespace stats_server
