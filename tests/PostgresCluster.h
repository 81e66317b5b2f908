#pragma once
// A throw-away PostgreSQL cluster of Debian's postgresql for one test: initdb into a
// temporary folder (as the unprivileged user "nobody" when the test runs as root, which
// PostgreSQL refuses to run as), started on a free loopback port with its socket in
// that folder, stopped and removed when the object goes. skipReason() is set when the
// package is not installed; error() when it is and the cluster would not start.
// A test's cluster trades durability for speed (no fsync, commits not waited for); a
// benchmark asks for the server's own defaults, so its figures are what a deployment
// gets.
#include "TempDir.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

class PostgresCluster {
  public:
    enum class Durability { throwAway, serverDefaults };

    explicit PostgresCluster(Durability durability = Durability::throwAway) {
        namespace fs = std::filesystem;
        std::vector<fs::path> bins;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
            if (fs::exists(e.path() / "bin" / "initdb")) bins.push_back(e.path() / "bin");
        if (bins.empty()) {
            _skip = "PostgreSQL is not installed (Debian's postgresql package; scripts/install-deps.sh "
                    "installs it)";
            return;
        }
        std::sort(bins.begin(), bins.end());
        _bin = bins.back();
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody) {
                _error = "running as root and there is no user 'nobody' to run PostgreSQL as";
                return;
            }
            _asUser = {"runuser", "-u", "nobody", "--"};
            if (chown(_dir.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                _error = "cannot hand the cluster's folder to 'nobody'";
                return;
            }
        }
        _port = FreePort();
        const std::string data = (_dir / "data").string();
        if (Run({(_bin / "initdb").string(), "-D", data, "-U", "zentrix", "--auth=trust", "--no-sync", "-E",
                 "UTF8", "--locale=C"},
                (_dir / "initdb.log").string()) != 0) {
            _error = "initdb failed (see " + (_dir / "initdb.log").string() + ")";
            return;
        }
        std::string options =
            "-p " + std::to_string(_port) + " -k " + _dir.path().string() + " -c listen_addresses=127.0.0.1";
        if (durability == Durability::throwAway)
            options +=
                " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=40";
        if (Run({(_bin / "pg_ctl").string(), "-D", data, "-o", options, "-l", (_dir / "server.log").string(),
                 "-w", "-t", "60", "start"},
                (_dir / "pg_ctl.log").string()) != 0) {
            _error = "the PostgreSQL server did not start";
            return;
        }
        _started = true;
    }
    ~PostgresCluster() {
        if (_started)
            Run({(_bin / "pg_ctl").string(), "-D", (_dir / "data").string(), "-m", "immediate", "-w", "stop"},
                "/dev/null");
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool ok() const { return _started; }
    const std::string& skipReason() const { return _skip; }
    const std::string& error() const { return _error; }
    // The address a server's --db takes.
    std::string Url(const std::string& database = "postgres") const {
        return "postgresql://zentrix@127.0.0.1:" + std::to_string(_port) + "/" + database;
    }
    // A new, empty database's address.
    std::string NewDatabase() {
        const std::string name = "t" + std::to_string(++_databases);
        Psql("CREATE DATABASE " + name);
        return Url(name);
    }
    // Runs `sql` with psql; its output (unaligned, tuples only), or "" on failure.
    std::string Psql(const std::string& sql, const std::string& database = "postgres") const {
        const std::string out = (_dir / "psql.out").string();
        std::vector<std::string> args{(_bin / "psql").string(),
                                      "-X",
                                      "-q",
                                      "-A",
                                      "-t",
                                      "-v",
                                      "ON_ERROR_STOP=1",
                                      "-h",
                                      "127.0.0.1",
                                      "-p",
                                      std::to_string(_port),
                                      "-U",
                                      "zentrix",
                                      "-d",
                                      database,
                                      "-c",
                                      sql};
        if (Spawn(args, out, false) != 0) return "";
        std::string text;
        if (FILE* f = std::fopen(out.c_str(), "r")) {
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                text.append(buf, n);
            std::fclose(f);
        }
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

  private:
    static int FreePort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        close(fd);
        return ntohs(addr.sin_port);
    }
    int Run(std::vector<std::string> args, const std::string& log) const { return Spawn(args, log, true); }
    // Runs a program (as the cluster's user when `asUser`), its output to `log`; its exit code.
    int Spawn(std::vector<std::string> args, const std::string& log, bool asUser) const {
        if (asUser) args.insert(args.begin(), _asUser.begin(), _asUser.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir _dir;
    std::filesystem::path _bin;
    std::vector<std::string> _asUser;
    int _port = 0;
    int _databases = 0;
    bool _started = false;
    std::string _skip, _error;
};

} // namespace testing_support
