#pragma once
// The progress reports in PostgreSQL (libpq), for several servers on one database: the
// same tables as the SQLite store. A report's request id is unique, so a report that
// two servers (or one, twice) receive is stored once; a batch locks its reports and
// then its players in key order, so concurrent servers do not deadlock, and is tried
// again when the database chose it as a deadlock's or serialization's victim. Every
// value goes in through bound parameters.
#include "store.h"

#include <libpq-fe.h>

#include <mutex>
#include <string>
#include <vector>

namespace stats_server {

class PostgresStore final : public Store {
  public:
    explicit PostgresStore(const std::string& conninfo) {
        if (!Connect(conninfo, _writer) || !Connect(conninfo, _reader)) return;
        // Servers that start together create the tables once.
        static const char* schema =
            "SELECT pg_advisory_xact_lock(7304921);"
            "CREATE TABLE IF NOT EXISTS progress (id BIGSERIAL PRIMARY KEY, time BIGINT NOT NULL, "
            "game_id TEXT NOT NULL, gaid TEXT NOT NULL, parameters TEXT NOT NULL, request_id TEXT);"
            "CREATE UNIQUE INDEX IF NOT EXISTS progress_request ON progress (request_id);"
            "CREATE INDEX IF NOT EXISTS progress_by_player ON progress (game_id, gaid, id);"
            "CREATE TABLE IF NOT EXISTS players (game_id TEXT NOT NULL, gaid TEXT NOT NULL, coins BIGINT, "
            "coins_time BIGINT, logins BIGINT NOT NULL DEFAULT 0, reports BIGINT NOT NULL DEFAULT 0, "
            "last_time BIGINT NOT NULL, PRIMARY KEY (game_id, gaid));"
            "CREATE INDEX IF NOT EXISTS players_by_last ON players (last_time DESC, game_id, gaid);";
        std::string error;
        if (!Run(_writer, "BEGIN", error) || !Run(_writer, schema, error) || !Run(_writer, "COMMIT", error)) {
            _error = error;
            Run(_writer, "ROLLBACK", error);
        }
    }
    ~PostgresStore() override {
        if (_reader) PQfinish(_reader);
        if (_writer) PQfinish(_writer);
    }
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    std::string error() const override { return _error; }

    bool Write(const std::vector<Report>& batch, std::string& error) override {
        std::lock_guard lock(_writeMutex);
        std::vector<const Report*> sorted;
        for (const Report& r : batch)
            sorted.push_back(&r);
        std::sort(sorted.begin(), sorted.end(),
                  [](const Report* a, const Report* b) { return a->requestId < b->requestId; });
        for (int attempt = 0;; ++attempt) {
            std::string state;
            if (WriteOnce(sorted, error, state)) return true;
            std::string ignored;
            Run(_writer, "ROLLBACK", ignored);
            // Deadlock or serialization victims, and a connection the server dropped.
            const bool again = state == "40P01" || state == "40001" || PQstatus(_writer) != CONNECTION_OK;
            if (PQstatus(_writer) != CONNECTION_OK) PQreset(_writer);
            if (!again || attempt >= 4) return false;
        }
    }

    long long PlayerCount() override {
        std::lock_guard lock(_readMutex);
        long long n = 0;
        Query("SELECT count(*) FROM players", {}, [&](PGresult* r, int row) { n = Int(r, row, 0); });
        return n;
    }

    std::vector<PlayerSummary> Players(long long offset, int limit) override {
        std::lock_guard lock(_readMutex);
        std::vector<PlayerSummary> out;
        Query("SELECT game_id, gaid, coins, logins, reports, last_time FROM players "
              "ORDER BY last_time DESC, game_id, gaid LIMIT $1 OFFSET $2",
              {std::to_string(limit), std::to_string(offset)},
              [&](PGresult* r, int row) { out.push_back(Summary(r, row)); });
        return out;
    }

    std::optional<PlayerSummary> Player(const std::string& gameId, const std::string& gaid) override {
        std::lock_guard lock(_readMutex);
        std::optional<PlayerSummary> out;
        Query("SELECT game_id, gaid, coins, logins, reports, last_time FROM players WHERE game_id = $1 AND "
              "gaid = $2",
              {gameId, gaid}, [&](PGresult* r, int row) { out = Summary(r, row); });
        return out;
    }

    std::vector<HistoryRow> History(const std::string& gameId, const std::string& gaid, long long offset,
                                    int limit) override {
        std::lock_guard lock(_readMutex);
        std::vector<HistoryRow> out;
        Query("SELECT time, request_id, parameters FROM progress WHERE game_id = $1 AND gaid = $2 "
              "ORDER BY id DESC LIMIT $3 OFFSET $4",
              {gameId, gaid, std::to_string(limit), std::to_string(offset)}, [&](PGresult* r, int row) {
                  out.push_back({Int(r, row, 0), PQgetvalue(r, row, 1), PQgetvalue(r, row, 2)});
              });
        return out;
    }

    std::vector<ScorePoint> Scores(const std::string& gameId, const std::string& gaid, int limit) override {
        std::lock_guard lock(_readMutex);
        std::vector<ScorePoint> out;
        Query("SELECT time, s FROM (SELECT id, time, parameters::json->>'score' AS s FROM progress "
              "WHERE game_id = $1 AND gaid = $2 ORDER BY id DESC LIMIT $3) q "
              "WHERE s ~ '^-?[0-9]{1,19}$' ORDER BY id",
              {gameId, gaid, std::to_string(limit)}, [&](PGresult* r, int row) {
                  out.push_back({Int(r, row, 0), Int(r, row, 1)});
              });
        return out;
    }

  private:
    bool Connect(const std::string& conninfo, PGconn*& conn) {
        conn = PQconnectdb(conninfo.c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            _error = PQerrorMessage(conn);
            while (!_error.empty() && (_error.back() == '\n' || _error.back() == ' '))
                _error.pop_back();
            return false;
        }
        // "already exists, skipping" and the like are not for the server's terminal.
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        return true;
    }

    // One transaction: the new reports (a request id seen before is skipped), then their
    // players' summaries.
    bool WriteOnce(const std::vector<const Report*>& sorted, std::string& error, std::string& state) {
        if (!Run(_writer, "BEGIN", error, &state)) return false;
        std::string sql = "INSERT INTO progress (time, game_id, gaid, parameters, request_id) VALUES ";
        std::vector<std::string> values;
        for (size_t i = 0; i < sorted.size(); ++i) {
            const Report& r = *sorted[i];
            const size_t b = i * 5;
            sql += (i ? ",(" : "(") + Param(b + 1) + "::bigint," + Param(b + 2) + "," + Param(b + 3) + "," +
                   Param(b + 4) + "," + Param(b + 5) + ")";
            values.insert(values.end(),
                          {std::to_string(r.time), r.gameId, r.gaid, r.ParametersText(), r.requestId});
        }
        sql += " ON CONFLICT (request_id) DO NOTHING RETURNING request_id";
        std::vector<std::string> inserted;
        if (!Exec(_writer, sql, values, error, state,
                  [&](PGresult* res, int row) { inserted.emplace_back(PQgetvalue(res, row, 0)); }))
            return false;
        std::sort(inserted.begin(), inserted.end());
        std::vector<const Report*> stored;
        for (const Report* r : sorted)
            if (std::binary_search(inserted.begin(), inserted.end(), r->requestId)) stored.push_back(r);
        const std::vector<PlayerDelta> deltas = Deltas(stored);
        if (!deltas.empty()) {
            sql =
                "INSERT INTO players (game_id, gaid, coins, coins_time, logins, reports, last_time) VALUES ";
            values.clear();
            for (size_t i = 0; i < deltas.size(); ++i) {
                const PlayerDelta& d = deltas[i];
                const size_t b = i * 7;
                sql += (i ? ",(" : "(") + Param(b + 1) + "," + Param(b + 2) + "," + Param(b + 3) +
                       "::bigint," + Param(b + 4) + "::bigint," + Param(b + 5) + "::bigint," + Param(b + 6) +
                       "::bigint," + Param(b + 7) + "::bigint)";
                values.insert(values.end(),
                              {d.gameId, d.gaid, d.coins ? std::to_string(*d.coins) : NULL_TEXT,
                               d.coins ? std::to_string(d.coinsTime) : NULL_TEXT, std::to_string(d.logins),
                               std::to_string(d.reports), std::to_string(d.lastTime)});
            }
            sql +=
                " ON CONFLICT (game_id, gaid) DO UPDATE SET "
                "coins = CASE WHEN excluded.coins IS NOT NULL AND (players.coins_time IS NULL OR "
                "excluded.coins_time >= players.coins_time) THEN excluded.coins ELSE players.coins END, "
                "coins_time = CASE WHEN excluded.coins IS NOT NULL AND (players.coins_time IS NULL OR "
                "excluded.coins_time >= players.coins_time) THEN excluded.coins_time ELSE players.coins_time "
                "END, logins = players.logins + excluded.logins, reports = players.reports + "
                "excluded.reports, "
                "last_time = GREATEST(players.last_time, excluded.last_time)";
            if (!Exec(_writer, sql, values, error, state, nullptr)) return false;
        }
        return Run(_writer, "COMMIT", error, &state);
    }

    // A parameter that stands for SQL NULL (libpq takes a null pointer for it).
    inline static const std::string NULL_TEXT{"\x01null"};

    static std::string Param(size_t n) { return "$" + std::to_string(n); }

    template <class F>
    bool Exec(PGconn* conn, const std::string& sql, const std::vector<std::string>& params,
              std::string& error, std::string& state, F&& row) {
        std::vector<const char*> values;
        for (const auto& p : params)
            values.push_back(&p == &NULL_TEXT || p == NULL_TEXT ? nullptr : p.c_str());
        PGresult* res = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(res);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok) {
            error = PQresultErrorMessage(res);
            while (!error.empty() && error.back() == '\n')
                error.pop_back();
            const char* code = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            state = code ? code : "";
        } else if constexpr (!std::is_same_v<std::decay_t<F>, std::nullptr_t>) {
            for (int i = 0; i < PQntuples(res); ++i)
                row(res, i);
        }
        PQclear(res);
        return ok;
    }
    bool Run(PGconn* conn, const char* sql, std::string& error, std::string* state = nullptr) {
        PGresult* res = PQexec(conn, sql);
        const ExecStatusType status = PQresultStatus(res);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok) {
            error = PQresultErrorMessage(res);
            const char* code = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            if (state) *state = code ? code : "";
        }
        PQclear(res);
        return ok;
    }
    template <class F> void Query(const char* sql, const std::vector<std::string>& params, F&& row) {
        std::string error, state;
        if (!Exec(_reader, sql, params, error, state, row) && PQstatus(_reader) != CONNECTION_OK) {
            PQreset(_reader);
            Exec(_reader, sql, params, error, state, row);
        }
    }
    static long long Int(PGresult* r, int row, int column) { return std::atoll(PQgetvalue(r, row, column)); }
    static PlayerSummary Summary(PGresult* r, int row) {
        PlayerSummary p;
        p.gameId = PQgetvalue(r, row, 0);
        p.gaid = PQgetvalue(r, row, 1);
        if (!PQgetisnull(r, row, 2)) p.coins = Int(r, row, 2);
        p.logins = Int(r, row, 3);
        p.reports = Int(r, row, 4);
        p.lastTime = Int(r, row, 5);
        return p;
    }

    std::mutex _writeMutex, _readMutex;
    PGconn* _writer = nullptr;
    PGconn* _reader = nullptr;
    std::string _error;
};

} // namespace stats_server
