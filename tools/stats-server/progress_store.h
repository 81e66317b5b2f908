#pragma once
// The progress reports the development server received, in SQLite: one row per
// request (time in ms since the epoch, game id, advertising id, the other query
// parameters as JSON). Every value goes in through bound parameters. Serves the
// /players page: each player's latest coin total and social logins, and a plot of the
// reports over time. Thread-safe (one connection behind a mutex).
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace stats_server {

// Text safe inside HTML (element content and quoted attributes).
inline std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// "2026-12-24 09:43:20 UTC" for a time in ms since the epoch.
inline std::string UtcText(long long ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    char text[32] = "?";
    if (gmtime_r(&seconds, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

struct ProgressRow {
    long long time = 0;
    std::string gameId;
    std::string gaid;
    nlohmann::json parameters;
};

// One player (game id, advertising id) on the page.
struct PlayerRow {
    std::string gameId;
    std::string gaid;
    std::string coins;    // the latest report's score; empty when none carried one
    long long logins = 0; // reports of the custom event type=fb_login
    long long time = 0;   // of the player's latest report
};

class ProgressStore {
  public:
    // The page shows at most this many of the latest reports in its plot.
    static constexpr int PLOT_ROWS = 2000;

    // `path` ":memory:" keeps nothing after the server stops. Check error() afterwards.
    explicit ProgressStore(const std::string& path) {
        if (sqlite3_open(path.c_str(), &_db) != SQLITE_OK) {
            _error = _db ? sqlite3_errmsg(_db) : "cannot open";
            return;
        }
        sqlite3_busy_timeout(_db, 2000);
        char* message = nullptr;
        if (sqlite3_exec(
                _db,
                "CREATE TABLE IF NOT EXISTS progress (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, "
                "game_id TEXT NOT NULL, gaid TEXT NOT NULL, parameters TEXT NOT NULL)",
                nullptr, nullptr, &message) != SQLITE_OK) {
            _error = message ? message : "cannot create the table";
            sqlite3_free(message);
        }
    }
    ~ProgressStore() { sqlite3_close(_db); }
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    const std::string& error() const { return _error; }

    // False (and error() says why) when the row could not be written.
    bool Add(const ProgressRow& row) {
        std::lock_guard lock(_mutex);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db,
                               "INSERT INTO progress (time, game_id, gaid, parameters) VALUES (?, ?, ?, ?)",
                               -1, &stmt, nullptr) != SQLITE_OK)
            return Fail();
        const std::string parameters =
            row.parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        sqlite3_bind_int64(stmt, 1, row.time);
        sqlite3_bind_text(stmt, 2, row.gameId.c_str(), static_cast<int>(row.gameId.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, row.gaid.c_str(), static_cast<int>(row.gaid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, parameters.c_str(), static_cast<int>(parameters.size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        return ok || Fail();
    }

    // The latest `limit` rows, oldest first.
    std::vector<ProgressRow> Latest(int limit) {
        return Rows(
            "SELECT time, game_id, gaid, parameters FROM (SELECT * FROM progress ORDER BY id DESC LIMIT ?) "
            "ORDER BY id",
            limit);
    }

    // Each player (game id, advertising id) with the score of their latest report that
    // carries one and their social logins, the latest reporter first.
    std::vector<PlayerRow> LatestPerPlayer() {
        std::lock_guard lock(_mutex);
        std::vector<PlayerRow> players;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(
                _db,
                "SELECT game_id, gaid, (SELECT json_extract(q.parameters, '$.score') FROM progress q WHERE "
                "q.game_id = p.game_id AND q.gaid = p.gaid AND json_extract(q.parameters, '$.score') IS NOT "
                "NULL ORDER BY q.id DESC LIMIT 1), SUM(json_extract(parameters, '$.type') IS 'fb_login'), "
                "MAX(time) FROM progress p GROUP BY game_id, gaid ORDER BY MAX(id) DESC LIMIT ?",
                -1, &stmt, nullptr) != SQLITE_OK)
            return players;
        sqlite3_bind_int(stmt, 1, PLOT_ROWS);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            players.push_back({Text(stmt, 0), Text(stmt, 1), Text(stmt, 2), sqlite3_column_int64(stmt, 3),
                               sqlite3_column_int64(stmt, 4)});
        sqlite3_finalize(stmt);
        return players;
    }

    // The page: a table of the players' latest totals and logins and an SVG plot of the
    // reported totals over time, one line per player.
    std::string Page() {
        const auto players = LatestPerPlayer();
        const auto rows = Latest(PLOT_ROWS);
        std::string html =
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Progress reports</title>"
            "<style>body{font-family:sans-serif;margin:24px}table{border-collapse:collapse}"
            "td,th{border:1px solid #bbb;padding:4px 10px}</style></head><body>\n"
            "<h1>Progress reports</h1>\n<table id=\"players\"><tr><th>Game</th><th>Advertising "
            "id</th><th>Coins</th><th>Social logins</th><th>Last report</th></tr>\n";
        for (const auto& p : players)
            html += "<tr><td>" + HtmlEscape(p.gameId) + "</td><td>" + HtmlEscape(p.gaid) + "</td><td>" +
                    HtmlEscape(p.coins) + "</td><td>" + std::to_string(p.logins) + "</td><td>" +
                    UtcText(p.time) + "</td></tr>\n";
        html += "</table>\n<p>" + std::to_string(rows.size()) + " reports (the latest " +
                std::to_string(PLOT_ROWS) + " at most).</p>\n" + Plot(rows) + "</body></html>\n";
        return html;
    }

  private:
    // The rows `sql` selects (time, game id, gaid, parameters), its one parameter bound to `limit`.
    std::vector<ProgressRow> Rows(const char* sql, int limit) {
        std::lock_guard lock(_mutex);
        std::vector<ProgressRow> rows;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db, sql, -1, &stmt, nullptr) != SQLITE_OK) return rows;
        sqlite3_bind_int(stmt, 1, limit);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ProgressRow row;
            row.time = sqlite3_column_int64(stmt, 0);
            row.gameId = Text(stmt, 1);
            row.gaid = Text(stmt, 2);
            row.parameters = nlohmann::json::parse(Text(stmt, 3), nullptr, false);
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return rows;
    }
    static std::string Text(sqlite3_stmt* stmt, int column) {
        const auto* text = sqlite3_column_text(stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                    : std::string();
    }
    static std::string Score(const ProgressRow& row) {
        if (row.parameters.is_object() && row.parameters.contains("score") &&
            row.parameters["score"].is_string())
            return row.parameters["score"].get<std::string>();
        return "";
    }
    static std::string Plot(const std::vector<ProgressRow>& rows) {
        constexpr int W = 800, H = 360, M = 40;
        std::map<std::string, std::vector<std::pair<long long, double>>> lines;
        long long t0 = 0, t1 = 0;
        double maxScore = 1;
        for (const auto& r : rows) {
            char* end = nullptr;
            const std::string s = Score(r);
            const double v = std::strtod(s.c_str(), &end);
            if (s.empty() || *end) continue;
            if (lines.empty() && !t0) t0 = t1 = r.time;
            t0 = std::min(t0, r.time);
            t1 = std::max(t1, r.time);
            maxScore = std::max(maxScore, v);
            lines[r.gameId + " " + r.gaid].emplace_back(r.time, v);
        }
        const double span = std::max<long long>(1, t1 - t0);
        std::string svg = "<svg id=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                          std::to_string(W) + "\" height=\"" + std::to_string(H) +
                          "\" style=\"background:#fafafa\">\n";
        svg += "<line x1=\"40\" y1=\"320\" x2=\"780\" y2=\"320\" stroke=\"#333\"/>"
               "<line x1=\"40\" y1=\"20\" x2=\"40\" y2=\"320\" stroke=\"#333\"/>\n";
        svg += "<text x=\"44\" y=\"16\" font-size=\"12\">coins (max " +
               std::to_string(static_cast<long long>(maxScore)) +
               ")</text><text x=\"600\" y=\"345\" font-size=\"12\">time (" +
               std::to_string(static_cast<long long>(span)) + " ms)</text>\n";
        static const char* colours[] = {"#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
        size_t index = 0;
        for (const auto& [player, points] : lines) {
            const char* colour = colours[index++ % (sizeof colours / sizeof *colours)];
            std::string pts;
            for (const auto& [t, v] : points) {
                const double x = M + (W - 2 * M) * ((t - t0) / span);
                const double y = (H - M) - (H - 2 * M) * (v / maxScore);
                pts += std::to_string(x) + "," + std::to_string(y) + " ";
                svg += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) +
                       "\" r=\"3\" fill=\"" + colour + "\"/>";
            }
            svg +=
                "\n<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" points=\"" + pts + "\"/>\n";
            svg += "<text x=\"50\" y=\"" + std::to_string(30 + 14 * index) + "\" font-size=\"11\" fill=\"" +
                   colour + "\">" + HtmlEscape(player) + "</text>\n";
        }
        return svg + "</svg>\n";
    }
    bool Fail() {
        _error = sqlite3_errmsg(_db);
        return false;
    }

    std::mutex _mutex;
    sqlite3* _db = nullptr;
    std::string _error;
};

} // namespace stats_server
