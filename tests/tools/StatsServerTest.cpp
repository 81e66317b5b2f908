// Black-box tests of the development stats server binary over loopback.
#include "engine/net/HttpClient.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using engine::HttpClient;

// The server started with --port 0 on loopback; stopped with SIGTERM on destruction.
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
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

  private:
    pid_t _pid = -1;
    FILE* _stdout = nullptr;
    int _port = 0;
    bool _stopped = false;
};

TEST(StatsServerTest, RecordsProgressReportsAndAccessChecksForLaterReading) {
    testing_support::TempDir dir;
    StatsServer server({"--log", (dir / "requests.log").string()});
    ASSERT_GT(server.port(), 0);
    EXPECT_EQ(HttpClient::GetSync(server.Url("/health")).body, "ok");

    auto progress = HttpClient::GetSync(
        server.Url("/games/progress?game_id=com.zentrix.game&gaid=g-1&score=12&is_new_record=True"));
    EXPECT_EQ(progress.status, 200);
    EXPECT_EQ(progress.body, "ok");
    auto access = HttpClient::GetSync(server.Url("/c/s?package=com.zentrix.game&gaid=g-1"), {{"vd", "true"}});
    EXPECT_EQ(access.status, 200);
    EXPECT_EQ(nlohmann::json::parse(access.body), (nlohmann::json{{"isValidUser", true}}));

    auto recorded = nlohmann::json::parse(HttpClient::GetSync(server.Url("/requests")).body);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0]["kind"], "progress");
    EXPECT_EQ(recorded[0]["query"]["score"], "12");
    EXPECT_EQ(recorded[0]["query"]["is_new_record"], "True");
    EXPECT_EQ(recorded[0]["query"]["gaid"], "g-1");
    EXPECT_EQ(recorded[1]["kind"], "access");
    EXPECT_EQ(recorded[1]["headers"]["vd"], "true");
    EXPECT_EQ(recorded[1]["target"], "/c/s?package=com.zentrix.game&gaid=g-1");

    HttpClient::GetSync(server.Url("/requests/clear"));
    EXPECT_EQ(nlohmann::json::parse(HttpClient::GetSync(server.Url("/requests")).body).size(), 0u);

    int status = server.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "SIGTERM ends it cleanly";

    std::ifstream log(dir / "requests.log");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u) << "one log line a recorded request";
    EXPECT_EQ(lines[1]["query"]["package"], "com.zentrix.game");
}

TEST(StatsServerTest, AccessAnswersFollowTheOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string gaid;
        long status;
        bool valid;
    };
    const Case cases[] = {
        {{}, "anyone", 200, true},
        {{"--deny"}, "anyone", 200, false},
        {{"--valid-users", "g-1,g-2"}, "g-2", 200, true},
        {{"--valid-users", "g-1,g-2"}, "g-3", 200, false},
        {{"--access-status", "500"}, "anyone", 500, false},
    };
    for (const auto& c : cases) {
        StatsServer server(c.args);
        ASSERT_GT(server.port(), 0);
        // The base address may carry a path before the endpoint.
        auto r = HttpClient::GetSync(server.Url("/base/c/s?package=p&gaid=" + c.gaid), {{"vd", "true"}});
        EXPECT_EQ(r.status, c.status) << c.gaid;
        if (c.status == 200) {
            EXPECT_EQ(nlohmann::json::parse(r.body)["isValidUser"], c.valid) << c.gaid;
        }
    }
}

TEST(StatsServerTest, RejectsBadOptions) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "x"}, {"--bogus"}, {}}) {
        std::vector<std::string> full{ZENTRIX_STATS_SERVER_BIN};
        full.insert(full.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : full)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    }
}

} // namespace
