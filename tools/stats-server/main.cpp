// The development stats server: answers the game's progress reports and access
// checks on loopback, serves the consent page and keeps the latest requests for
// black-box tests to read. Fault switches make its answers late, wrong or broken on purpose.
//
//   zentrix-stats-server (--port N | --settings FILE) [--host 127.0.0.1] [--log FILE]
//                        [--db FILE | --db postgresql://...] [--valid-users GAID,GAID...] [--deny]
//                        [--delay SECONDS] [--status CODE] [--body KIND] [--faults-on LIST]
//                        [--requests-kept N] [--request-timeout SECONDS] [--max-header-bytes N]
//                        [--max-body-bytes N] [--threads N] [--web-root DIR] [--allow-origin ORIGIN]
//
// GET .../games/progress?...      stores the report and answers 200 "ok" once it is stored
//                                 (503 when it could not be); a "score" or "amount" that is
//                                 not a decimal integer (64-bit), or a text that is not
//                                 UTF-8, is refused with 400 and not stored. A report's
//                                 "X-Request-Id" header (1 to 128 visible ASCII characters)
//                                 makes it idempotent: the same id is stored once, by any
//                                 server on the same database.
// GET .../c/s?package=..&gaid=..  answers {"isValidUser": bool}: true unless --deny,
//                                 or only for the listed advertising ids with --valid-users
// GET .../gdpr_consent_games_2/gdpr_consent_games.html?package_name=..
//                                 the consent page (HTML; its script writes the answers to
//                                 the console as "analyticsFlag: true|false" and
//                                 "advertisementFlag: true|false")
// GET .../gdpr_consent_games_2/privacy.html
//                                 the privacy policy the consent page links to
// GET /players?page=N&per=M       the players by their latest report, a page at a time (M
//                                 from 1 to 500, 50 by default): coin total, social logins
//                                 (type=fb_login reports), reports, and a plot of the
//                                 page's players' coins over time (HTML)
// GET /players/player?game_id=..&gaid=..&page=N&per=M
//                                 one player's reports, the latest first, and their plot
// GET /requests?from=SEQ&limit=N  the recorded requests from number SEQ on (the oldest kept
//                                 by default), at most N (1000 by default), as a JSON array,
//                                 oldest first; each entry has its "seq". The header
//                                 X-Next-From names the next page's SEQ when there is one;
//                                 X-Dropped counts the entries the ring let go. The ring keeps
//                                 the latest --requests-kept (10000) requests, 32 MB at most.
// GET /requests/clear             forgets the recorded requests
// GET /control?NAME=VALUE&...     changes the switches while running (delay, status, body,
//                                 faults-on, deny); answers the switches in force as JSON
// GET /health                     200 "ok"
// GET /play/PATH                  with --web-root DIR: the file PATH under DIR (the browser
//                                 build's page and files; see web_root.h)
// GET /play/zentrix-serving.json  with --web-root: the settings the page points at its own
//                                 origin (paths on it: this server's stats and consent
//                                 page, the build's remote_config.json)
//
// The game's answers (progress, access check, consent) carry Access-Control-Allow-Origin
// for a page of a loopback origin or one given with --allow-origin (repeatable; "*" for
// any), and their preflights (OPTIONS) are answered.
//
// The store: SQLite by default (--db FILE; a database in memory without --db), or
// PostgreSQL with --db postgresql://... (several servers may share one). Reports are
// written in batches by a thread of their own.
//
// Limits: a request's head (request line and headers) of at most --max-header-bytes
// (16384; 431 past it), a body only with a Content-Length of at most --max-body-bytes
// (65536; 411 without a length, 413 past it); the head and body must arrive within
// --request-timeout seconds (3) of the request's first byte (408 after). --threads
// (128) connections are served at once.
//
// Fault switches, for the answers named by --faults-on (a comma list of access,
// consent, progress; "access" by default):
//   --delay SECONDS   answer only after this long (0 .. 3600)
//   --status CODE     answer with this HTTP status and the text "error" (--access-status
//                     is the same switch)
//   --body KIND       normal; not-json (an HTML text instead of the JSON); endless (a body
//                     that never ends, until the client goes); close-early (the headers
//                     promise a body, then the connection closes)
//
// --settings FILE takes the host and port of "urls.stats" in that settings file (it must
// be a loopback http address). Prints "listening on PORT" once the socket accepts
// connections (--port 0 picks a free port); exits 3 when the port is taken. Stops on
// SIGTERM or SIGINT, after writing the reports it has taken.
#include "bounded_server.h"
#include "consent_page.h"
#include "dashboard.h"
#include "postgres_store.h"
#include "request_log.h"
#include "sqlite_store.h"
#include "store.h"
#include "web_root.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class BodyKind { normal, notJson, endless, closeEarly };

const char* BodyName(BodyKind kind) {
    switch (kind) {
    case BodyKind::normal:
        return "normal";
    case BodyKind::notJson:
        return "not-json";
    case BodyKind::endless:
        return "endless";
    case BodyKind::closeEarly:
        return "close-early";
    }
    return "?";
}

bool ParseBody(const std::string& text, BodyKind& out) {
    for (BodyKind k : {BodyKind::normal, BodyKind::notJson, BodyKind::endless, BodyKind::closeEarly})
        if (text == BodyName(k)) {
            out = k;
            return true;
        }
    return false;
}

constexpr size_t ENDLESS_BYTES = size_t{1} << 30;

// The wall-clock time in milliseconds since the epoch, as requests and reports are stamped.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const std::set<std::string> ENDPOINTS{"access", "consent", "progress"};

bool ParseEndpoints(const std::string& text, std::set<std::string>& out) {
    std::set<std::string> list;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        if (item.empty()) continue;
        if (!ENDPOINTS.count(item)) return false;
        list.insert(item);
    }
    out = std::move(list);
    return true;
}

bool ParseInt(const std::string& text, int lo, int hi, int& out) {
    try {
        size_t used = 0;
        long v = std::stol(text, &used, 10);
        if (used != text.size() || v < lo || v > hi) return false;
        out = static_cast<int>(v);
        return true;
    } catch (...) {
        return false;
    }
}

bool ParseSeconds(const std::string& text, double& out) {
    try {
        size_t used = 0;
        double v = std::stod(text, &used);
        if (used != text.size() || !(v >= 0 && v <= 3600)) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

// What the server answers; changed by the command line and /control.
struct Switches {
    bool deny = false;
    bool hasValidUsers = false;
    std::set<std::string> validUsers;
    double delaySeconds = 0;
    int status = 200;
    BodyKind body = BodyKind::normal;
    std::set<std::string> faultsOn{"access"};

    nlohmann::json ToJson() const {
        return {{"deny", deny},
                {"delay", delaySeconds},
                {"status", status},
                {"body", BodyName(body)},
                {"faultsOn", std::vector<std::string>(faultsOn.begin(), faultsOn.end())}};
    }
};

// Sets one switch from its option name (without "--") and text; an error text, or empty.
std::string SetSwitch(Switches& s, const std::string& name, const std::string& value) {
    if (name == "delay") {
        if (!ParseSeconds(value, s.delaySeconds)) return "delay expects seconds from 0 to 3600";
    } else if (name == "status" || name == "access-status") {
        if (!ParseInt(value, 100, 599, s.status)) return name + " expects 100..599";
    } else if (name == "body") {
        if (!ParseBody(value, s.body)) return "body expects normal, not-json, endless or close-early";
    } else if (name == "faults-on") {
        if (!ParseEndpoints(value, s.faultsOn))
            return "faults-on expects a comma list of access, consent, progress";
    } else if (name == "deny") {
        if (value != "0" && value != "1" && value != "true" && value != "false") return "deny expects 0 or 1";
        s.deny = value == "1" || value == "true";
    } else {
        return "unknown switch " + name;
    }
    return {};
}

struct Options {
    std::string host = "127.0.0.1";
    int port = -1;
    std::string logFile;
    std::string dbFile = ":memory:";
    Switches switches;
    size_t requestsKept = 10000;
    stats_server::ConnectionLimits limits;
    std::string webRoot;
    stats_server::CorsPolicy cors;
};

void Usage(std::ostream& out) {
    out << "usage: zentrix-stats-server (--port N | --settings FILE) [--host ADDRESS] [--log FILE]\n"
           "         [--db FILE] [--valid-users GAID,...] [--deny] [--delay SECONDS] [--status CODE]\n"
           "         [--body normal|not-json|endless|close-early] [--faults-on access,consent,progress]\n"
           "         [--requests-kept N] [--request-timeout SECONDS] [--max-header-bytes N]\n"
           "         [--max-body-bytes N] [--threads N] [--web-root DIR] [--allow-origin ORIGIN]\n";
}

// The host and port of "urls.stats" in a settings file: a loopback http address.
bool PortFromSettings(const std::string& file, Options& o) {
    std::ifstream in(file);
    nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    const nlohmann::json* url = nullptr;
    if (settings.is_object() && settings.contains("urls") && settings["urls"].is_object() &&
        settings["urls"].contains("stats") && settings["urls"]["stats"].is_string())
        url = &settings["urls"]["stats"];
    if (!url) {
        std::cerr << "zentrix-stats-server: " << file << " has no urls.stats text\n";
        return false;
    }
    static const std::regex loopback(R"(^http://(127\.0\.0\.1|localhost)(:([0-9]{1,5}))?(/.*)?$)");
    std::smatch m;
    const std::string text = url->get<std::string>();
    if (!std::regex_match(text, m, loopback)) {
        std::cerr << "zentrix-stats-server: urls.stats (" << text << ") is not a plain http address on "
                  << "this machine; nothing to serve\n";
        return false;
    }
    o.host = "127.0.0.1";
    if (!m[3].matched) {
        o.port = 80;
    } else if (!ParseInt(m[3].str(), 0, 65535, o.port)) {
        std::cerr << "zentrix-stats-server: urls.stats has a bad port\n";
        return false;
    }
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&](std::string& value) {
            if (i + 1 >= argc) {
                std::cerr << "zentrix-stats-server: " << arg << " needs a value\n";
                return false;
            }
            value = argv[++i];
            return true;
        };
        std::string value;
        if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            std::exit(0);
        } else if (arg == "--port") {
            if (!next(value)) return false;
            if (!ParseInt(value, 0, 65535, o.port)) {
                std::cerr << "zentrix-stats-server: --port expects 0..65535, got \"" << value << "\"\n";
                return false;
            }
        } else if (arg == "--settings") {
            if (!next(value) || !PortFromSettings(value, o)) return false;
        } else if (arg == "--host") {
            if (!next(o.host)) return false;
        } else if (arg == "--log") {
            if (!next(o.logFile)) return false;
        } else if (arg == "--db") {
            if (!next(o.dbFile)) return false;
        } else if (arg == "--requests-kept" || arg == "--max-header-bytes" || arg == "--max-body-bytes" ||
                   arg == "--threads") {
            int n = 0;
            const bool threads = arg == "--threads";
            if (!next(value)) return false;
            if (!ParseInt(value, threads ? 2 : 1, threads ? 4096 : 1 << 30, n)) {
                std::cerr << "zentrix-stats-server: " << arg << " expects a count, got \"" << value << "\"\n";
                return false;
            }
            if (arg == "--requests-kept")
                o.requestsKept = static_cast<size_t>(n);
            else if (arg == "--max-header-bytes")
                o.limits.maxHeadBytes = static_cast<size_t>(n);
            else if (arg == "--max-body-bytes")
                o.limits.maxBodyBytes = static_cast<size_t>(n);
            else
                o.limits.threads = n;
        } else if (arg == "--request-timeout") {
            double seconds = 0;
            if (!next(value)) return false;
            if (!ParseSeconds(value, seconds) || seconds < 0.1) {
                std::cerr << "zentrix-stats-server: --request-timeout expects 0.1 to 3600 seconds, got \""
                          << value << "\"\n";
                return false;
            }
            o.limits.requestTimeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
        } else if (arg == "--web-root") {
            if (!next(o.webRoot)) return false;
        } else if (arg == "--allow-origin") {
            if (!next(value)) return false;
            static const std::regex origin(
                R"(^(\*|https?://[A-Za-z0-9.-]+(:[0-9]{1,5})?|https?://\[[0-9A-Fa-f:]+\](:[0-9]{1,5})?)$)");
            if (!std::regex_match(value, origin)) {
                std::cerr << "zentrix-stats-server: --allow-origin expects an origin such as "
                             "http://host:port (or *), got \""
                          << value << "\"\n";
                return false;
            }
            o.cors.Allow(value);
        } else if (arg == "--deny") {
            o.switches.deny = true;
        } else if (arg == "--valid-users") {
            if (!next(value)) return false;
            o.switches.hasValidUsers = true;
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ','))
                if (!item.empty()) o.switches.validUsers.insert(item);
        } else if (arg == "--delay" || arg == "--status" || arg == "--access-status" || arg == "--body" ||
                   arg == "--faults-on") {
            if (!next(value)) return false;
            if (std::string error = SetSwitch(o.switches, arg.substr(2), value); !error.empty()) {
                std::cerr << "zentrix-stats-server: --" << error << ", got \"" << value << "\"\n";
                return false;
            }
        } else {
            std::cerr << "zentrix-stats-server: unknown option " << arg << "\n";
            return false;
        }
    }
    if (o.port < 0) {
        std::cerr << "zentrix-stats-server: --port or --settings is required\n";
        return false;
    }
    return true;
}

// The recorded requests: the latest in a bounded ring for /requests, every one in the
// log file when one was named.
class Recorder {
  public:
    Recorder(const std::string& logFile, size_t kept) : _ring(kept, size_t{32} << 20) {
        if (!logFile.empty()) _log.open(logFile, std::ios::out | std::ios::app);
    }
    bool LogOk() const { return !_log.is_open() || _log.good(); }

    void Record(const httplib::Request& req, const std::string& kind, int status) {
        nlohmann::json entry;
        entry["kind"] = kind;
        entry["method"] = req.method;
        entry["path"] = req.path;
        entry["target"] = req.target;
        entry["status"] = status;
        nlohmann::json query = nlohmann::json::object();
        for (const auto& [name, value] : req.params)
            query[name] = value;
        entry["query"] = query;
        nlohmann::json headers = nlohmann::json::object();
        for (const auto& [name, value] : req.headers)
            headers[name] = value;
        entry["headers"] = headers;
        entry["time"] = NowMs();
        const std::string line = _ring.Add(std::move(entry));
        if (_log.is_open()) {
            std::lock_guard lock(_logMutex);
            _log << line << '\n';
            _log.flush();
        }
    }

    stats_server::RequestLog& ring() { return _ring; }

  private:
    stats_server::RequestLog _ring;
    std::mutex _logMutex;
    std::ofstream _log;
};

// The switches, shared by the handler threads, and the server's stop, which wakes
// every delayed answer and ends every endless body.
class State {
  public:
    explicit State(Switches s) : _switches(std::move(s)) {}
    Switches Get() {
        std::lock_guard lock(_mutex);
        return _switches;
    }
    template <class F> Switches Change(F&& change) {
        std::lock_guard lock(_mutex);
        change(_switches);
        return _switches;
    }
    // Sleeps `seconds`; false when the server stops meanwhile.
    bool Sleep(double seconds) {
        std::unique_lock lock(_mutex);
        return !_cv.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _stopping; });
    }
    bool stopping() {
        std::lock_guard lock(_mutex);
        return _stopping;
    }
    void Stop() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _cv.notify_all();
    }

  private:
    std::mutex _mutex;
    std::condition_variable _cv;
    Switches _switches;
    bool _stopping = false;
};

// Answers `endpoint` with `content` of `type` unless a fault switch for it says
// otherwise. Returns the status recorded.
int Answer(State& state, const std::string& endpoint, httplib::Response& res, const std::string& content,
           const char* type) {
    Switches s = state.Get();
    const bool faulty = s.faultsOn.count(endpoint) != 0;
    if (faulty && s.delaySeconds > 0 && !state.Sleep(s.delaySeconds)) {
        res.status = 503;
        return 503;
    }
    if (!faulty) {
        res.set_content(content, type);
        return 200;
    }
    res.status = s.status;
    const std::string text = s.status == 200 ? content : "error";
    switch (s.body) {
    case BodyKind::normal:
        res.set_content(text, s.status == 200 ? type : "text/plain");
        break;
    case BodyKind::notJson:
        res.set_content("<html><body>Service temporarily unavailable</body></html>", "text/html");
        break;
    case BodyKind::endless:
        // The headers promise a gigabyte, sent a kilobyte at a time until the client goes.
        res.set_content_provider(ENDLESS_BYTES, "application/json",
                                 [&state](size_t, size_t, httplib::DataSink& sink) {
                                     static const std::string chunk =
                                         "{\"isValidUser\": true, \"padding\": \"" + std::string(1000, 'x');
                                     if (state.stopping() || !sink.write(chunk.data(), chunk.size()))
                                         return false;
                                     return state.Sleep(0.002);
                                 });
        break;
    case BodyKind::closeEarly:
        // The headers promise the body; the provider refuses to give it, so the
        // connection closes after the headers.
        res.set_content_provider(text.size() + 64, "application/json",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        break;
    }
    return s.status;
}

// True when `text` is UTF-8 (no overlong forms, no surrogates) without control characters.
bool PlainText(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (i + extra >= text.size() && extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

// A decimal integer that fits 64 bits ("-" allowed, nothing else around it).
std::optional<long long> DecimalInteger(const std::string& text) {
    long long v = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text[0] == '+') return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data(), end, v, 10);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

// The report a progress request carries, or (in `error`) why it is refused.
std::optional<stats_server::Report> ReportOf(const httplib::Request& req, std::string& error) {
    stats_server::Report report;
    for (const auto& [name, value] : req.params) {
        if (!PlainText(name) || !PlainText(value)) {
            error = "parameter texts must be UTF-8 without control characters";
            return std::nullopt;
        }
        if (name == "game_id") {
            report.gameId = value;
        } else if (name == "gaid") {
            report.gaid = value;
        } else {
            if (name == "score" || name == "amount") {
                auto number = DecimalInteger(value);
                if (!number) {
                    error = name + " must be a decimal integer of at most 64 bits, got \"" +
                            value.substr(0, 40) + "\"";
                    return std::nullopt;
                }
                if (name == "score") report.score = number;
            }
            if (name == "type" && value == "fb_login") report.login = true;
            report.parameters[name] = value;
        }
    }
    if (req.has_header("X-Request-Id")) {
        const std::string id = req.get_header_value("X-Request-Id");
        if (id.empty() || id.size() > 128 ||
            std::any_of(id.begin(), id.end(), [](char c) { return c < '!' || c > '~'; })) {
            error = "X-Request-Id must be 1 to 128 visible ASCII characters";
            return std::nullopt;
        }
        report.requestId = "c:" + id;
    }
    return report;
}

// A query parameter as a count within [lo, hi], or `fallback` when absent or not one.
long long CountParam(const httplib::Request& req, const char* name, long long lo, long long hi,
                     long long fallback) {
    if (!req.has_param(name)) return fallback;
    auto v = DecimalInteger(req.get_param_value(name));
    if (!v) return fallback;
    return std::clamp(*v, lo, hi);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage(std::cerr);
        return 2;
    }
    Recorder recorder(options.logFile, options.requestsKept);
    if (!recorder.LogOk()) {
        std::cerr << "zentrix-stats-server: cannot open the log file " << options.logFile << "\n";
        return 2;
    }

    // Signals are taken by a thread of their own (server.stop() is not safe inside
    // a handler); block them before any thread starts so every thread inherits it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::unique_ptr<stats_server::Store> store;
    if (options.dbFile.rfind("postgresql://", 0) == 0 || options.dbFile.rfind("postgres://", 0) == 0)
        store = std::make_unique<stats_server::PostgresStore>(options.dbFile);
    else
        store = std::make_unique<stats_server::SqliteStore>(options.dbFile);
    if (!store->error().empty()) {
        // The address may hold a password: only its kind is named.
        const bool postgres = options.dbFile.rfind("postgres", 0) == 0;
        std::cerr << "zentrix-stats-server: cannot open the database "
                  << (postgres ? std::string("(PostgreSQL)") : options.dbFile) << ": " << store->error()
                  << "\n";
        return 2;
    }
    // Declared after the store and before the server: the server's threads end first,
    // then the writer writes what it has taken, then the store closes.
    stats_server::ReportWriter writer(*store);

    // Request ids made here: unique across servers and restarts.
    std::string instance;
    {
        std::random_device random;
        char text[24];
        std::snprintf(text, sizeof text, "%08x%08x", random(), random());
        instance = text;
    }
    std::atomic<unsigned long long> made{0};

    std::unique_ptr<stats_server::WebRoot> webRoot;
    if (!options.webRoot.empty()) {
        webRoot = std::make_unique<stats_server::WebRoot>(options.webRoot);
        if (!webRoot->ok()) {
            std::cerr << "zentrix-stats-server: --web-root " << options.webRoot << " is not a folder\n";
            return 2;
        }
    }

    State state(options.switches);
    stats_server::BoundedServer server(options.limits);
    if (webRoot) {
        // Before the files: the page reads it to point the game's own addresses (the
        // stats, the consent page, the remote configuration) at the origin it came from.
        server.Get("/play/zentrix-serving.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "no-store");
            res.set_content(stats_server::SERVING_SETTINGS, "application/json");
        });
        server.Get(R"(/play(/.*)?)", [&webRoot](const httplib::Request& req, httplib::Response& res) {
            webRoot->Serve(req, res);
        });
    }
    // The game's own requests, which a page of another origin may make.
    static const std::regex GAME_PATHS(R"(.*/games/progress|.*/c/s|.*/gdpr_consent_games_2/[^/]*)");
    server.set_post_routing_handler([&options](const httplib::Request& req, httplib::Response& res) {
        if (req.has_header("Origin") && req.method != "OPTIONS" && std::regex_match(req.path, GAME_PATHS))
            options.cors.Mark(req, res);
    });
    server.Options(R"(.*/games/progress|.*/c/s|.*/gdpr_consent_games_2/[^/]*)",
                   [&options](const httplib::Request& req, httplib::Response& res) {
                       options.cors.Preflight(req, res);
                   });
    server.Get(R"(.*/games/progress)", [&](const httplib::Request& req, httplib::Response& res) {
        std::string error;
        auto report = ReportOf(req, error);
        if (!report) {
            res.status = 400;
            res.set_content(error + "\n", "text/plain");
            recorder.Record(req, "progress", 400);
            return;
        }
        report->time = NowMs();
        if (report->requestId.empty()) report->requestId = "s:" + instance + ":" + std::to_string(made++);
        if (!writer.Submit(std::move(*report), error)) {
            std::cerr << "zentrix-stats-server: report not stored: " << error << "\n";
            res.status = 503;
            res.set_content("report not stored\n", "text/plain");
            recorder.Record(req, "progress", 503);
            return;
        }
        recorder.Record(req, "progress", Answer(state, "progress", res, "ok", "text/plain"));
    });
    server.Get("/players", [&](const httplib::Request& req, httplib::Response& res) {
        const int per = static_cast<int>(CountParam(req, "per", 1, 500, 50));
        const long long total = store->PlayerCount();
        const long long pages = std::max<long long>(1, (total + per - 1) / per);
        const long long page = CountParam(req, "page", 1, pages, 1);
        const auto players = store->Players((page - 1) * per, per);
        std::vector<stats_server::PlotSeries> series;
        for (const auto& p : players)
            series.push_back({p.gameId + " " + p.gaid, store->Scores(p.gameId, p.gaid, 100)});
        res.set_content(stats_server::PlayersPage(players, series, page, pages, per, total),
                        "text/html; charset=utf-8");
    });
    server.Get("/players/player", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string gameId = req.get_param_value("game_id"), gaid = req.get_param_value("gaid");
        auto player = store->Player(gameId, gaid);
        if (!player) {
            res.status = 404;
            res.set_content("<!DOCTYPE html>\n<html><body><p>No reports from this player.</p>"
                            "<p><a href=\"/players\">all players</a></p></body></html>\n",
                            "text/html; charset=utf-8");
            return;
        }
        const int per = static_cast<int>(CountParam(req, "per", 1, 500, 100));
        const long long pages = std::max<long long>(1, (player->reports + per - 1) / per);
        const long long page = CountParam(req, "page", 1, pages, 1);
        const auto rows = store->History(gameId, gaid, (page - 1) * per, per);
        stats_server::PlotSeries series{player->gameId + " " + player->gaid,
                                        store->Scores(gameId, gaid, 1000)};
        res.set_content(stats_server::PlayerPage(*player, rows, page, pages, per, series),
                        "text/html; charset=utf-8");
    });
    server.Get(R"(.*/c/s)", [&](const httplib::Request& req, httplib::Response& res) {
        Switches s = state.Get();
        std::string gaid = req.get_param_value("gaid");
        bool valid = !s.deny && (!s.hasValidUsers || s.validUsers.count(gaid) != 0);
        recorder.Record(
            req, "access",
            Answer(state, "access", res, nlohmann::json{{"isValidUser", valid}}.dump(), "application/json"));
    });
    server.Get(R"(.*/gdpr_consent_games_2/gdpr_consent_games\.html)",
               [&](const httplib::Request& req, httplib::Response& res) {
                   recorder.Record(
                       req, "consent",
                       Answer(state, "consent", res, stats_server::CONSENT_PAGE, "text/html; charset=utf-8"));
               });
    server.Get(R"(.*/gdpr_consent_games_2/privacy\.html)",
               [](const httplib::Request&, httplib::Response& res) {
                   res.set_content(stats_server::PRIVACY_PAGE, "text/html; charset=utf-8");
               });
    server.Get("/requests", [&](const httplib::Request& req, httplib::Response& res) {
        const auto page =
            recorder.ring().Page(CountParam(req, "from", 0, std::numeric_limits<long long>::max(), 0),
                                 static_cast<size_t>(CountParam(req, "limit", 1, 10000, 1000)));
        if (page.next >= 0) res.set_header("X-Next-From", std::to_string(page.next));
        res.set_header("X-Dropped", std::to_string(page.dropped));
        res.set_content(page.json, "application/json");
    });
    server.Get("/requests/clear", [&](const httplib::Request&, httplib::Response& res) {
        recorder.ring().Clear();
        res.set_content("ok", "text/plain");
    });
    server.Get("/control", [&](const httplib::Request& req, httplib::Response& res) {
        std::string error;
        Switches s = state.Change([&](Switches& sw) {
            Switches changed = sw;
            for (const auto& [name, value] : req.params)
                if (error.empty()) error = SetSwitch(changed, name, value);
            if (error.empty()) sw = changed;
        });
        if (!error.empty()) {
            res.status = 400;
            res.set_content(error, "text/plain");
            return;
        }
        res.set_content(s.ToJson().dump(), "application/json");
    });
    server.Get("/health",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.set_error_handler([&](const httplib::Request& req, httplib::Response& res) {
        if (res.status == 404) recorder.Record(req, "unknown", 404);
    });

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
        if (port < 0) port = -1;
    } else if (!server.bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "zentrix-stats-server: cannot listen on " << options.host << ":" << options.port
                  << " (is something else there?)\n";
        return 3;
    }
    server.WidenBacklog(1024);

    std::atomic<bool> signalled{false}, listened{false};
    std::thread waiter([&server, &state, &signalled, &listened, signals] {
        int received = 0;
        sigwait(&signals, &received);
        signalled = true;
        state.Stop();
        // stop() acts only on a running server: a signal that comes between the line
        // below and the accept loop (a caller that stops the server as soon as it
        // listens) would be lost and the server would run on. Asked until it ends.
        while (!listened) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    std::printf("listening on %d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    listened = true;

    // listen_after_bind also returns when the socket fails; wake the waiter then.
    if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
