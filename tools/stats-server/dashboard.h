/*
 * Builds HTML as strings from rows already read from the store; nothing here queries the store or
 * touches a socket. PlayersPage and PlayerPage each assemble a whole page and embed the SVG from
 * Plot, which picks its scales with ValueTicks and TimeTicks and prints times with UtcText. Texts
 * from reports go through HtmlEscape for display and UrlEncode inside links. No mutable state is
 * shared between calls. The caller works out the paging, so page numbers must already lie between
 * 1 and the page count.
 */
#pragma once
// The dashboard's pages: the players, a page at a time by their latest report, with a
// plot of the page's players' coin totals over time (ticks and times on both axes), and
// a player's own page with their reports. Everything shown from a report is escaped.
#include "store.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace stats_server {

// Text safe inside HTML (element content and quoted attributes).
inline std::string HtmlEscape(const std::string& text) {
    std::string out;
    // Works byte by byte, which is enough for UTF-8: the bytes of a multi-byte character are all
    // 0x80 or above and pass through unchanged. Escape a text once only, since a second pass turns
    // "&lt;" into "&amp;lt;".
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

// `text` as one query value: everything but the unreserved characters percent-encoded.
inline std::string UrlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: std::isalnum is undefined for negative values, and a signed
    // shift could index before the hex table. A byte 0xC3 becomes "%C3", from its high half 12 and
    // low half 3.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A time in ms since the epoch in UTC, by strftime's `format`.
inline std::string UtcText(long long ms, const char* format = "%Y-%m-%d %H:%M:%S UTC") {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    // The "?" remains when gmtime_r cannot convert the time. A format must yield at most 39
    // characters, as strftime leaves the buffer unspecified when the result does not fit; the
    // default yields 23 for a four-digit year.
    char text[40] = "?";
    if (gmtime_r(&seconds, &utc)) std::strftime(text, sizeof text, format, &utc);
    return text;
}

// Round ticks (a step of 1, 2 or 5 times a power of ten) from at most `lo` (and 0) to at
// least `hi`, about `count` steps; in doubles, so the ends of the 64-bit range fit.
inline std::vector<double> ValueTicks(double lo, double hi, int count = 5) {
    // Zero is always in the range, and the range is at least 1 wide, so the logarithm below gets a
    // positive number.
    lo = std::min(lo, 0.0);
    hi = std::max(hi, lo + 1);
    const double raw = (hi - lo) / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // This step stands when the raw step exceeds 5 * power. For 0 to 1300, raw is 260 and power
    // 100; 1 and 2 are too small, so the step is 500 and the ticks are 0, 500, 1000 and 1500.
    double step = 10 * power;
    for (double f : {1.0, 2.0, 5.0})
        if (f * power >= raw) {
            // Steps stay at 1 or more because Integer prints whole numbers; fractional steps would
            // give neighbouring ticks the same label.
            step = std::max(1.0, f * power);
            break;
        }
    std::vector<double> ticks;
    // Starts at the multiple of the step at or below `lo`. The size bound, 18 ticks for a count of
    // 5, ends the loop even if `hi` is not reached.
    for (double v = std::floor(lo / step) * step; ticks.size() < 3 * static_cast<size_t>(count) + 3;
         v += step) {
        ticks.push_back(v);
        // Tested after the push, so the last tick covers `hi`.
        if (v >= hi) break;
    }
    return ticks;
}

// Tick times (ms) at a round step of seconds, minutes, hours or days inside [t0, t1].
inline std::vector<long long> TimeTicks(long long t0, long long t1, int count = 6) {
    static const long long steps[] = {1000,      2000,      5000,        10000,    15000,    30000,
                                      60000,     120000,    300000,      600000,   900000,   1800000,
                                      3600000,   7200000,   10800000,    21600000, 43200000, 86400000,
                                      172800000, 604800000, 2592000000LL};
    const long long span = std::max<long long>(1, t1 - t0);
    // The longest step is the fallback for spans too long for the others; the number of ticks may
    // then exceed `count`.
    long long step = steps[sizeof steps / sizeof *steps - 1];
    for (long long s : steps)
        if (span / s <= count) {
            step = s;
            break;
        }
    std::vector<long long> ticks;
    // Rounds `t0` up to a multiple of the step, so ticks fall on round UTC times: with `t0` 7000
    // and step 15000 the first tick is 15000.
    for (long long t = (t0 + step - 1) / step * step; t <= t1; t += step)
        ticks.push_back(t);
    return ticks;
}

// The label is raw text, which Plot escapes. Plot joins the points in the order given, so unsorted
// times would make the line run backwards.
struct PlotSeries {
    std::string label;
    std::vector<ScorePoint> points; // oldest first
};

// A tick value as an integer text.
inline std::string Integer(double v) {
    // Doubles are exact for integers up to 2^53; labels beyond that may be rounded.
    char text[40];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

// An SVG plot of coin totals over time, one line a player, with ticks on both axes.
inline std::string Plot(const std::vector<PlotSeries>& series) {
    constexpr int W = 900, H = 380, L = 70, R = 20, T = 20, B = 50;
    long long t0 = 0, t1 = 0;
    double minScore = 0, maxScore = 1;
    bool any = false;
    for (const auto& s : series)
        for (const auto& p : s.points) {
            // The first point sets both ends of the time range; starting from 0 would stretch the
            // axis back to 1970.
            if (!any) t0 = t1 = p.time;
            any = true;
            t0 = std::min(t0, p.time);
            t1 = std::max(t1, p.time);
            maxScore = std::max(maxScore, static_cast<double>(p.score));
            minScore = std::min(minScore, static_cast<double>(p.score));
        }
    // A single moment, or no points at all, would make the span zero and x() divide by it.
    if (t1 == t0) t1 = t0 + 1000;
    const std::vector<double> vTicks = ValueTicks(minScore, maxScore);
    // `top` also takes in `maxScore`, in case the tick limit stopped the ticks below it. `bottom`
    // is at most 0 and `top` at least 1, so y() has a nonzero divisor.
    const double bottom = vTicks.front(), top = std::max(vTicks.back(), maxScore);
    const double span = static_cast<double>(t1 - t0);
    // Maps `t0` to 70 and `t1` to 880, the ends of the horizontal axis.
    auto x = [&](long long t) { return L + (W - L - R) * (static_cast<double>(t - t0) / span); };
    // SVG's y grows downwards, so the value is subtracted from the baseline at 330. With ticks
    // from 0 to 1500, a total of 750 lands at 175.
    auto y = [&](double v) { return (H - B) - (H - B - T) * ((v - bottom) / (top - bottom)); };
    auto num = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", v);
        return std::string(text);
    };
    std::string svg = "<svg id=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(W) +
                      "\" height=\"" + std::to_string(H) +
                      "\" style=\"background:#fafafa\" font-size=\"11\">\n";
    svg += "<line x1=\"" + std::to_string(L) + "\" y1=\"" + std::to_string(H - B) + "\" x2=\"" +
           std::to_string(W - R) + "\" y2=\"" + std::to_string(H - B) + "\" stroke=\"#333\"/>";
    svg += "<line x1=\"" + std::to_string(L) + "\" y1=\"" + std::to_string(T) + "\" x2=\"" +
           std::to_string(L) + "\" y2=\"" + std::to_string(H - B) + "\" stroke=\"#333\"/>\n";
    svg += "<g class=\"y-ticks\">";
    for (double v : vTicks)
        svg += "<line x1=\"" + std::to_string(L - 5) + "\" y1=\"" + num(y(v)) + "\" x2=\"" +
               std::to_string(W - R) + "\" y2=\"" + num(y(v)) + "\" stroke=\"#ddd\"/><text x=\"" +
               std::to_string(L - 8) + "\" y=\"" + num(y(v) + 4) + "\" text-anchor=\"end\">" + Integer(v) +
               "</text>";
    svg += "</g>\n<g class=\"x-ticks\">";
    // From a span of one day on, the labels need the date, as a time alone would be ambiguous.
    const bool days = t1 - t0 >= 86400000;
    // Without points the time range is a placeholder, so no time ticks are drawn.
    for (long long t : any ? TimeTicks(t0, t1) : std::vector<long long>{})
        svg += "<line x1=\"" + num(x(t)) + "\" y1=\"" + std::to_string(H - B) + "\" x2=\"" + num(x(t)) +
               "\" y2=\"" + std::to_string(H - B + 5) + "\" stroke=\"#333\"/><text x=\"" + num(x(t)) +
               "\" y=\"" + std::to_string(H - B + 18) + "\" text-anchor=\"middle\">" +
               UtcText(t, days ? "%m-%d %H:%M" : "%H:%M:%S") + "</text>";
    svg += "</g>\n<text x=\"" + std::to_string(L) + "\" y=\"12\">coins</text><text x=\"" +
           std::to_string(W - R) + "\" y=\"" + std::to_string(H - 8) + "\" text-anchor=\"end\">time (UTC" +
           (any ? ", " + UtcText(t0, "%Y-%m-%d %H:%M:%S") + " to " + UtcText(t1, "%Y-%m-%d %H:%M:%S") : "") +
           ")</text>\n";
    static const char* colours[] = {"#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
    // Counts only the series drawn, so players without points leave no gap in the legend. Colours
    // repeat from the seventh series on.
    size_t index = 0;
    for (const auto& s : series) {
        if (s.points.empty()) continue;
        const char* colour = colours[index++ % (sizeof colours / sizeof *colours)];
        std::string pts;
        for (const auto& p : s.points)
            pts += num(x(p.time)) + "," + num(y(p.score)) + " ";
        svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" points=\"" + pts + "\"/>";
        // A series of one point shows up only by its circle, since a polyline needs two points to
        // draw anything. Above 50 points the line stands alone.
        if (s.points.size() <= 50)
            for (const auto& p : s.points)
                svg += "<circle cx=\"" + num(x(p.time)) + "\" cy=\"" + num(y(p.score)) +
                       "\" r=\"2.5\" fill=\"" + colour + "\"/>";
        // `index` was already raised, so the first label sits at y 37 and the twelfth at 180;
        // later series are drawn without a label.
        if (index <= 12)
            svg += "<text x=\"" + std::to_string(L + 10) + "\" y=\"" + std::to_string(T + 4 + 13 * index) +
                   "\" fill=\"" + colour + "\">" + HtmlEscape(s.label) + "</text>";
        svg += "\n";
    }
    return svg + "</svg>\n";
}

inline const char* PAGE_STYLE =
    "<style>body{font-family:sans-serif;margin:24px}table{border-collapse:collapse}"
    "td,th{border:1px solid #bbb;padding:4px 10px}nav a{margin-right:12px}</style>";

// The result is ready for an HTML attribute: its "&amp;" is already escaped, so passing it through
// HtmlEscape would break the link.
inline std::string PlayerLink(const std::string& gameId, const std::string& gaid) {
    return "/players/player?game_id=" + UrlEncode(gameId) + "&amp;gaid=" + UrlEncode(gaid);
}

// The players page `page` (from 1) of `pages`, `total` players in all.
inline std::string PlayersPage(const std::vector<PlayerSummary>& players,
                               const std::vector<PlotSeries>& series, long long page, long long pages,
                               int perPage, long long total) {
    std::string html = std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Progress "
                                   "reports</title>") +
                       PAGE_STYLE + "</head><body>\n<h1>Progress reports</h1>\n";
    // `text` goes in unescaped, so pass literals only. `per` is carried along to keep the page
    // size while moving between pages.
    auto link = [&](long long p, const char* text) {
        return "<a href=\"/players?page=" + std::to_string(p) + "&amp;per=" + std::to_string(perPage) +
               "\">" + text + "</a>";
    };
    std::string nav = "<nav>";
    if (page > 1) nav += link(1, "first") + link(page - 1, "previous");
    nav += "<span id=\"page\">page " + std::to_string(page) + " of " + std::to_string(pages) + " (" +
           std::to_string(total) + " players)</span> ";
    if (page < pages) nav += link(page + 1, "next") + link(pages, "last");
    nav += "</nav>\n";
    html += nav;
    html += "<table id=\"players\"><tr><th>Game</th><th>Advertising id</th><th>Coins</th><th>Social "
            "logins</th><th>Last report</th><th>Reports</th></tr>\n";
    // A player without a coin total gets an empty cell, which keeps them apart from one whose
    // total is 0.
    for (const auto& p : players)
        html += "<tr><td>" + HtmlEscape(p.gameId) + "</td><td><a href=\"" + PlayerLink(p.gameId, p.gaid) +
                "\">" + HtmlEscape(p.gaid) + "</a></td><td>" + (p.coins ? std::to_string(*p.coins) : "") +
                "</td><td>" + std::to_string(p.logins) + "</td><td>" + UtcText(p.lastTime) + "</td><td>" +
                std::to_string(p.reports) + "</td></tr>\n";
    html +=
        "</table>\n" + nav + "<h2>Coins of this page's players</h2>\n" + Plot(series) + "</body></html>\n";
    return html;
}

// A player's page: their summary, a page of their reports (the latest first) and their plot.
inline std::string PlayerPage(const PlayerSummary& p, const std::vector<HistoryRow>& rows, long long page,
                              long long pages, int perPage, const PlotSeries& series) {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Player " +
                       HtmlEscape(p.gaid) + "</title>" + PAGE_STYLE +
                       "</head><body>\n<p><a href=\"/players\">all "
                       "players</a></p>\n<h1>Player " +
                       HtmlEscape(p.gaid) + "</h1>\n<p>Game " + HtmlEscape(p.gameId) +
                       ". Coins: " + (p.coins ? std::to_string(*p.coins) : "none") +
                       ". Social logins: " + std::to_string(p.logins) +
                       ". Reports: " + std::to_string(p.reports) + ". Last report: " + UtcText(p.lastTime) +
                       ".</p>\n" + Plot({series});
    // Ends in "page=", so the links below only append a number.
    const std::string base =
        PlayerLink(p.gameId, p.gaid) + "&amp;per=" + std::to_string(perPage) + "&amp;page=";
    std::string nav = "<nav>";
    // Page 1 holds the latest reports, so a lower page number means newer ones.
    if (page > 1) nav += "<a href=\"" + base + std::to_string(page - 1) + "\">newer</a>";
    nav += "<span id=\"page\">page " + std::to_string(page) + " of " + std::to_string(pages) + "</span> ";
    if (page < pages) nav += "<a href=\"" + base + std::to_string(page + 1) + "\">older</a>";
    nav += "</nav>\n";
    html += nav + "<table id=\"reports\"><tr><th>Time</th><th>Request id</th><th>Parameters</th></tr>\n";
    for (const auto& r : rows)
        html += "<tr><td>" + UtcText(r.time) + "</td><td>" + HtmlEscape(r.requestId) + "</td><td>" +
                HtmlEscape(r.parameters) + "</td></tr>\n";
    return html + "</table>\n" + nav + "</body></html>\n";
}

} // namespace stats_server
