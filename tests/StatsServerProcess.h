#pragma once
// The development stats server binary (tools/stats-server), started by a test on a
// free loopback port and stopped (SIGKILL) when the object goes.
#include "engine/net/HttpClient.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

// The server started with --port 0 on loopback; Stop() ends it with SIGTERM, the
// destructor (when not stopped) with SIGKILL.
class StatsServer {
  public:
    explicit StatsServer(std::vector<std::string> extraArgs = {}) {
        std::vector<std::string> args{ZENTRIX_STATS_SERVER_BIN, "--port", "0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        _stdout = fdopen(out[0], "r");
        char line[128] = {};
        if (_pid > 0 && _stdout && std::fgets(line, sizeof line, _stdout))
            std::sscanf(line, "listening on %d", &_port);
    }
    ~StatsServer() {
        if (_pid > 0 && !_stopped) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_stdout) std::fclose(_stdout);
    }
    // Sends SIGTERM and returns the exit status.
    int Stop() {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _stopped = true;
        return status;
    }
    int port() const { return _port; }
    pid_t pid() const { return _pid; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Every request the server still keeps, oldest first (its /requests pages, read
    // to the end).
    nlohmann::json Requests() const {
        nlohmann::json all = nlohmann::json::array();
        engine::HttpLimits limits;
        limits.maxBodyBytes = 64u << 20;
        for (long long from = 0;;) {
            auto page =
                engine::HttpClient::GetSync(Url("/requests?from=" + std::to_string(from)), {}, limits);
            auto entries = nlohmann::json::parse(page.body, nullptr, false);
            if (!entries.is_array() || entries.empty()) return all;
            from = entries.back().value("seq", from) + 1;
            for (auto& e : entries)
                all.push_back(std::move(e));
        }
    }

  private:
    pid_t _pid = -1;
    FILE* _stdout = nullptr;
    int _port = 0;
    bool _stopped = false;
};

} // namespace testing_support
