// The development stats server: answers the game's progress reports and access
// checks on loopback and keeps every request for black-box tests to read.
//
//   zentrix-stats-server --port N [--host 127.0.0.1] [--log FILE]
//                        [--valid-users GAID,GAID...] [--deny] [--access-status CODE]
//
// GET .../games/progress?...  records the query, answers 200 "ok"
// GET .../c/s?package=..&gaid=..  answers {"isValidUser": bool}: true unless --deny,
//                                 or only for the listed advertising ids with --valid-users;
//                                 --access-status makes it answer that HTTP status instead
// GET /requests               every recorded request as a JSON array (oldest first)
// GET /requests/clear         forgets the recorded requests
// GET /health                 200 "ok"
//
// Prints "listening on PORT" once the socket accepts connections (--port 0 picks a
// free port). Stops on SIGTERM or SIGINT.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = -1;
    std::string logFile;
    bool deny = false;
    bool hasValidUsers = false;
    std::set<std::string> validUsers;
    int accessStatus = 200;
};

void Usage(std::ostream& out) {
    out << "usage: zentrix-stats-server --port N [--host ADDRESS] [--log FILE] [--valid-users GAID,...] "
           "[--deny]"
           " [--access-status CODE]\n";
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
        } else if (arg == "--host") {
            if (!next(o.host)) return false;
        } else if (arg == "--log") {
            if (!next(o.logFile)) return false;
        } else if (arg == "--deny") {
            o.deny = true;
        } else if (arg == "--valid-users") {
            if (!next(value)) return false;
            o.hasValidUsers = true;
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ','))
                if (!item.empty()) o.validUsers.insert(item);
        } else if (arg == "--access-status") {
            if (!next(value)) return false;
            if (!ParseInt(value, 100, 599, o.accessStatus)) {
                std::cerr << "zentrix-stats-server: --access-status expects 100..599, got \"" << value
                          << "\"\n";
                return false;
            }
        } else {
            std::cerr << "zentrix-stats-server: unknown option " << arg << "\n";
            return false;
        }
    }
    if (o.port < 0) {
        std::cerr << "zentrix-stats-server: --port is required\n";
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
        entry["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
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

    httplib::Server server;
    server.Get(R"(.*/games/progress)", [&](const httplib::Request& req, httplib::Response& res) {
        recorder.Record(req, "progress", 200);
        res.set_content("ok", "text/plain");
    });
    server.Get(R"(.*/c/s)", [&](const httplib::Request& req, httplib::Response& res) {
        if (options.accessStatus != 200) {
            recorder.Record(req, "access", options.accessStatus);
            res.status = options.accessStatus;
            res.set_content("error", "text/plain");
            return;
        }
        std::string gaid = req.get_param_value("gaid");
        bool valid = !options.deny && (!options.hasValidUsers || options.validUsers.count(gaid) != 0);
        recorder.Record(req, "access", 200);
        res.set_content(nlohmann::json{{"isValidUser", valid}}.dump(), "application/json");
    });
    server.Get("/requests", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(recorder.All().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                        "application/json");
    });
    server.Get("/requests/clear", [&](const httplib::Request&, httplib::Response& res) {
        recorder.Clear();
        res.set_content("ok", "text/plain");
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
        std::cerr << "zentrix-stats-server: cannot listen on " << options.host << ":" << options.port << "\n";
        return 1;
    }

    std::atomic<bool> signalled{false};
    std::thread waiter([&server, &signalled, signals] {
        int received = 0;
        sigwait(&signals, &received);
        signalled = true;
        server.stop();
    });

    std::printf("listening on %d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();

    // listen_after_bind also returns when the socket fails; wake the waiter then.
    if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
