// The development stats server: answers the game's progress reports and access
// checks on loopback, serves the consent page and keeps every request for black-box
// tests to read. Fault switches make its answers late, wrong or broken on purpose.
//
//   zentrix-stats-server (--port N | --settings FILE) [--host 127.0.0.1] [--log FILE] [--db FILE]
//                        [--valid-users GAID,GAID...] [--deny]
//                        [--delay SECONDS] [--status CODE] [--body KIND] [--faults-on LIST]
//
// GET .../games/progress?...      records the query, answers 200 "ok"
// GET .../c/s?package=..&gaid=..  answers {"isValidUser": bool}: true unless --deny,
//                                 or only for the listed advertising ids with --valid-users
// GET .../gdpr_consent_games_2/gdpr_consent_games.html?package_name=..
//                                 the consent page (HTML; its script writes the answers to
//                                 the console as "analyticsFlag: true|false" and
//                                 "advertisementFlag: true|false")
// GET .../gdpr_consent_games_2/privacy.html
//                                 the privacy policy the consent page links to
// GET /players                    each player's latest coin total, social logins
//                                 (type=fb_login reports) and a plot of the
//                                 progress reports over time (HTML); the reports are kept
//                                 in SQLite (--db FILE; in memory by default)
// GET /requests                   every recorded request as a JSON array (oldest first)
// GET /requests/clear             forgets the recorded requests
// GET /control?NAME=VALUE&...     changes the switches while running (delay, status, body,
//                                 faults-on, deny); answers the switches in force as JSON
// GET /health                     200 "ok"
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
// SIGTERM or SIGINT.
#include "consent_page.h"
#include "progress_store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <pthread.h>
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
};

void Usage(std::ostream& out) {
    out << "usage: zentrix-stats-server (--port N | --settings FILE) [--host ADDRESS] [--log FILE]\n"
           "         [--db FILE] [--valid-users GAID,...] [--deny] [--delay SECONDS] [--status CODE]\n"
           "         [--body normal|not-json|endless|close-early] [--faults-on access,consent,progress]\n";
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

class Recorder {
  public:
    explicit Recorder(const std::string& logFile) {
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
        std::lock_guard lock(_mutex);
        _requests.push_back(entry);
        if (_log.is_open()) {
            _log << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
            _log.flush();
        }
    }

    nlohmann::json All() {
        std::lock_guard lock(_mutex);
        return _requests;
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _requests = nlohmann::json::array();
    }

  private:
    std::mutex _mutex;
    nlohmann::json _requests = nlohmann::json::array();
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

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage(std::cerr);
        return 2;
    }
    Recorder recorder(options.logFile);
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

    stats_server::ProgressStore progress(options.dbFile);
    if (!progress.error().empty()) {
        std::cerr << "zentrix-stats-server: cannot open the database " << options.dbFile << ": "
                  << progress.error() << "\n";
        return 2;
    }

    State state(options.switches);
    httplib::Server server;
    server.Get(R"(.*/games/progress)", [&](const httplib::Request& req, httplib::Response& res) {
        stats_server::ProgressRow row;
        row.time = NowMs();
        row.parameters = nlohmann::json::object();
        for (const auto& [name, value] : req.params) {
            if (name == "game_id")
                row.gameId = value;
            else if (name == "gaid")
                row.gaid = value;
            else
                row.parameters[name] = value;
        }
        if (!progress.Add(row))
            std::cerr << "zentrix-stats-server: report not stored: " << progress.error() << "\n";
        recorder.Record(req, "progress", Answer(state, "progress", res, "ok", "text/plain"));
    });
    server.Get("/players", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(progress.Page(), "text/html; charset=utf-8");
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
    server.Get("/requests", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(recorder.All().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                        "application/json");
    });
    server.Get("/requests/clear", [&](const httplib::Request&, httplib::Response& res) {
        recorder.Clear();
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
