#pragma once
// Runs the zentrix program itself (the binary the build made) as a child process, as
// a user would from a shell: exit status, standard output and error, signals. For
// tests that must see the shipped program, not a copy of its wiring.
// Standard input comes from a string (written to a file first), standard error
// goes to a file, standard output is read line by line as it comes. Each run keeps
// its state log (XDG_STATE_HOME) in a folder of its own, never the user's.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

// The whole text of `file`; "" when it cannot be read.
inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProgramResult {
    int status = -1; // exit status; -1 when ended by a signal or still running at the deadline
    int signal = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
    std::string log; // the state log (zentrix.log) the run wrote, when it kept it in its own folder
};

// How the child is started, beyond its arguments.
struct ProgramOptions {
    // NAME=VALUE entries set for the child (replacing the inherited ones), e.g.
    // "DISPLAY=:97" or "XDG_STATE_HOME=/some/dir" (the default is a folder of the run's own).
    std::vector<std::string> env;
    // RLIMIT_FSIZE in bytes for the child, as `ulimit -f` sets it.
    std::optional<rlim_t> fileSizeLimit;
};

class ZentrixProcess {
  public:
    // Starts ZENTRIX_BIN with `args` (headless runs pass --headless themselves).
    explicit ZentrixProcess(const std::vector<std::string>& args, const std::string& input = "",
                            const ProgramOptions& options = {}) {
        static int serial = 0;
        _files = std::filesystem::temp_directory_path() /
                 ("zentrix-proc-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(_files);
        std::ofstream(_files / "stdin") << input;
        // Everything the child needs is made before fork: after it, only async-signal-safe calls.
        std::vector<std::string> all{ZENTRIX_BIN};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string_view v(*e);
            if (!v.starts_with("DISPLAY=") && !v.starts_with("WAYLAND_DISPLAY=")) env.emplace_back(v);
        }
        auto set = [&env](const std::string& entry) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            std::erase_if(env, [&name](const std::string& e) { return e.starts_with(name); });
            env.push_back(entry);
        };
        set("SDL_AUDIODRIVER=dummy");
        _stateDir = _files / "state";
        set("XDG_STATE_HOME=" + _stateDir.string());
        for (const auto& entry : options.env) {
            set(entry);
            if (entry.starts_with("XDG_STATE_HOME=")) _stateDir.clear();
        }
        const std::optional<rlim_t> fileSizeLimit = options.fileSizeLimit;
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string inPath = (_files / "stdin").string(), errPath = (_files / "stderr").string();
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
        // Under a file-size limit standard error would be cut too: it goes through a pipe.
        int errPipe[2] = {-1, -1};
        if (fileSizeLimit && ::pipe2(errPipe, O_CLOEXEC) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            int in = ::open(inPath.c_str(), O_RDONLY);
            int err =
                errPipe[1] >= 0 ? errPipe[1] : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(pipeFds[1], 1);
            ::dup2(err, 2);
            if (fileSizeLimit) {
                rlimit limit{*fileSizeLimit, *fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        _out = pipeFds[0];
        if (errPipe[0] >= 0) {
            ::close(errPipe[1]);
            _errReader = std::thread([this, fd = errPipe[0]] {
                char buffer[4096];
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                    _errText.append(buffer, static_cast<size_t>(n));
                ::close(fd);
            });
        }
    }
    ~ZentrixProcess() {
        if (_pid > 0 && !_reaped) {
            ::kill(_pid, SIGKILL);
            int status;
            ::waitpid(_pid, &status, 0);
        }
        if (_errReader.joinable()) _errReader.join();
        if (_out >= 0) ::close(_out);
        std::error_code ec;
        std::filesystem::remove_all(_files, ec);
    }
    ZentrixProcess(const ZentrixProcess&) = delete;
    ZentrixProcess& operator=(const ZentrixProcess&) = delete;

    pid_t pid() const { return _pid; }
    void Signal(int signal) { ::kill(_pid, signal); }

    // The next line of standard output, or nullopt at its end or after `timeout`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (auto nl = _pending.find('\n'); nl != std::string::npos) {
                std::string line = _pending.substr(0, nl);
                _pending.erase(0, nl + 1);
                _all += line + "\n";
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (_eof || left.count() <= 0) return std::nullopt;
            pollfd p{_out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            ssize_t n = ::read(_out, buffer, sizeof buffer);
            if (n <= 0)
                _eof = true;
            else
                _pending.append(buffer, static_cast<size_t>(n));
        }
    }

    // Reads the rest of the output and waits for the end; kills the child after `timeout`.
    ProgramResult Wait(std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        ProgramResult result;
        while (!_eof && std::chrono::steady_clock::now() < deadline)
            ReadLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                           std::chrono::steady_clock::now()));
        int status = 0;
        while (::waitpid(_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                result.timedOut = true;
                ::kill(_pid, SIGKILL);
                ::waitpid(_pid, &status, 0);
                break;
            }
            ::usleep(2000);
        }
        _reaped = true;
        if (WIFEXITED(status) && !result.timedOut) result.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        result.out = _all + _pending;
        if (_errReader.joinable()) {
            _errReader.join();
            result.err = _errText;
        } else {
            result.err = ReadText(_files / "stderr");
        }
        if (!_stateDir.empty()) result.log = ReadText(_stateDir / "zentrix" / "zentrix.log");
        return result;
    }

  private:
    std::filesystem::path _files;
    std::filesystem::path _stateDir; // XDG_STATE_HOME when the run keeps its own
    pid_t _pid = -1;
    int _out = -1;
    bool _eof = false;
    bool _reaped = false;
    std::string _pending;
    std::string _all;
    std::thread _errReader;
    std::string _errText;
};

// Runs the program to its end.
inline ProgramResult RunZentrix(const std::vector<std::string>& args, const std::string& input = "",
                                std::chrono::milliseconds timeout = std::chrono::seconds(120),
                                const ProgramOptions& options = {}) {
    ZentrixProcess process(args, input, options);
    return process.Wait(timeout);
}

// The `state` lines of a run's standard output, parsed.
// Each `--set` in `bad` stops a headless start with exit 2 and a message naming its key.
inline void ExpectSettingsRefused(const std::filesystem::path& dataDir,
                                  std::initializer_list<const char*> bad) {
    for (const char* set : bad) {
        SCOPED_TRACE(set);
        auto r = RunZentrix({"--headless", "--frames", "1", "--data-dir", dataDir.string(), "--set", set});
        EXPECT_EQ(r.status, 2);
        const std::string key = std::string(set).substr(0, std::string(set).find('='));
        EXPECT_NE(r.err.find(key), std::string::npos) << r.err;
    }
}

inline std::vector<nlohmann::json> StateLines(const std::string& out) {
    std::vector<nlohmann::json> states;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') states.push_back(nlohmann::json::parse(line));
    return states;
}

} // namespace testing_support
