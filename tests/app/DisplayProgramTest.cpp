// A display that does not exist: the shipped program ends at once with a message
// naming it (it does not fall back to an invisible window), and ./run.sh then plays
// the headless demo, as with no display, against a stats server of its own.
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing_support::ProgramOptions;
using testing_support::ReadText;
using testing_support::TempDir;
namespace fs = std::filesystem;

TEST(DisplayProgram, ADisplayThatDoesNotAnswerEndsTheStartNamingIt) {
    struct Case {
        const char* variable;
        const char* display;
    };
    for (const Case& c : {Case{"DISPLAY", ":97"}, Case{"WAYLAND_DISPLAY", "zentrix-no-such-display"}}) {
        SCOPED_TRACE(c.variable);
        TempDir dir;
        ProgramOptions options;
        // SDL_VIDEODRIVER empty: SDL is left to pick, as on a desktop.
        options.env = {std::string(c.variable) + "=" + c.display,
                       "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=" + dir.path().string()};
        auto r = testing_support::RunZentrix({"--data-dir", (dir / "data").string(), "--frames", "100000"},
                                             "", 60s, options);
        EXPECT_FALSE(r.timedOut) << "the game ran in a window nobody sees";
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(
            r.err.find("the display '" + std::string(c.display) + "' (" + c.variable + ") cannot be opened"),
            std::string::npos)
            << r.err;
    }
}

// True once some file under `dir`'s folders holds `text`; false when `pid` ends first
// (it is not reaped) or after 180 s.
bool Appears(const fs::path& dir, const std::string& text, pid_t pid) {
    for (int i = 0; i < 1800; ++i) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return false;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
            if (entry.is_regular_file(ec) && ReadText(entry.path()).find(text) != std::string::npos)
                return true;
        ::usleep(100000);
    }
    return false;
}

// Runs the repository's run.sh with `env` added, the output in `dir`, in a process
// group of its own; once `until` is in a file under `watch`, the group gets SIGINT, as
// Ctrl-C in a terminal sends it. Returns the exit status.
int RunScript(const fs::path& dir, std::vector<std::string> env, const std::vector<std::string>& args,
              const fs::path& watch, const std::string& until) {
    std::vector<std::string> argv{"/bin/bash", std::string(ZENTRIX_SOURCE_DIR) + "/run.sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        const std::string name = v.substr(0, v.find('=') + 1);
        bool replaced = name == "DISPLAY=" || name == "WAYLAND_DISPLAY=";
        for (const auto& given : env)
            replaced = replaced || given.starts_with(name);
        if (!replaced) env.push_back(v);
    }
    std::vector<char*> a, e;
    for (auto& s : argv)
        a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env)
        e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, a[0], &actions, &attributes, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return -1;
    if (Appears(watch, until, pid)) ::kill(-pid, SIGINT);
    int status = 0;
    for (int i = 0; i < 1200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        ::usleep(100000);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DisplayProgram, RunScriptFallsBackToTheHeadlessDemoWithAStatsServerOfItsOwn) {
    TempDir dir;
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    const int status =
        RunScript(dir.path(),
                  {"DISPLAY=:97", "SDL_VIDEODRIVER=", "TMPDIR=" + tmp.string(),
                   "XDG_STATE_HOME=" + (dir / "state").string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                   "ZENTRIX_BUILD_DIR=" + fs::path(ZENTRIX_BIN).parent_path().string()},
                  {"--seed", "5"}, tmp, "/games/progress?");
    const std::string out = ReadText(dir / "out"), err = ReadText(dir / "err");
    ASSERT_EQ(status, 0) << out << err;
    EXPECT_NE(err.find("the display ':97' (DISPLAY) cannot be opened"), std::string::npos) << err;
    EXPECT_NE(out.find("running headless: the autoplay demo"), std::string::npos) << out;
    // Ctrl-C during the demo ends the game and run.sh, which stops its server and keeps its log.
    // The server is run.sh's own, on a port the system picked, and the game reported to it.
    std::smatch port;
    ASSERT_TRUE(std::regex_search(out, port, std::regex("listens on http://127\\.0\\.0\\.1:([0-9]+)/")));
    EXPECT_NE(port[1], "8765");
    // ...and stopped with it.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(port[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << "the server still runs";
    ::close(probe);
    std::string requests;
    for (const auto& entry : fs::directory_iterator(tmp))
        if (entry.path().filename().string().starts_with("zentrix-stats-"))
            requests += ReadText(entry.path());
    EXPECT_NE(requests.find("/games/progress?"), std::string::npos) << requests;
    // Nothing of the run is left but the kept request log (the demo's data went with it).
    for (const auto& entry : fs::directory_iterator(tmp))
        EXPECT_TRUE(entry.path().filename().string().starts_with("zentrix-stats-")) << entry.path();
}

} // namespace
