#include "engine/platform/LogFiles.h"

#include "engine/Log.h"
#include "engine/os/Environment.h"
#include "engine/platform/PrivateFiles.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

// One open log file and the sink that feeds it. The sinks run under the log's lock,
// which orders the writes; the mutex here guards opening and closing.
struct LogTarget {
    int fd = -1;
    int sink = 0;
    fs::path path;
};

struct LogFilesState {
    std::mutex mutex;
    LogTarget state;
    LogTarget copy;
};
LogFilesState& State() {
    static LogFilesState s;
    return s;
}

void CloseTarget(LogTarget& target) {
    if (target.sink) RemoveLogSink(target.sink);
    if (target.fd >= 0) ::close(target.fd);
    target = {};
}

std::string UtcNow() {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm tm{};
    gmtime_r(&now.tv_sec, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(now.tv_usec / 1000));
    return std::string(text) + millis;
}

// Moves a full state log aside and opens a fresh one. Another run writing the same
// file may rotate it too; then each keeps its own descriptor until its next check.
void RotateIfFull(LogTarget& target) {
    struct stat st {};
    if (::fstat(target.fd, &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) < LogFiles::MAX_STATE_LOG_BYTES)
        return;
    const fs::path old = target.path.string() + ".1";
    struct stat named {};
    // Only when the name still points at our file (another run may have rotated it).
    if (::stat(target.path.c_str(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev)
        ::rename(target.path.c_str(), old.c_str());
    std::string ignored;
    int fresh = PrivateFiles::OpenForWriting(target.path, false, ignored);
    if (fresh < 0) return;
    ::close(target.fd);
    target.fd = fresh;
}

} // namespace

fs::path LogFiles::StateDirectory() {
    if (std::string x = os::EnvironmentValue("XDG_STATE_HOME"); !x.empty() && x.front() == '/')
        return fs::path(x) / "zentrix";
    if (std::string h = os::EnvironmentValue("HOME"); !h.empty())
        return fs::path(h) / ".local" / "state" / "zentrix";
    return {};
}

bool LogFiles::OpenStateLog(const fs::path& dir, std::string& error) {
    if (!PrivateFiles::CreateDirectory(dir, error)) return false;
    const fs::path file = dir / STATE_LOG_NAME;
    int fd = PrivateFiles::OpenForWriting(file, false, error);
    if (fd < 0) return false;
    PrivateFiles::MakePrivate(file);
    auto& s = State();
    std::lock_guard lock(s.mutex);
    CloseTarget(s.state);
    s.state.fd = fd;
    s.state.path = file;
    const std::string pid = std::to_string(::getpid());
    LogTarget* target = &s.state;
    s.state.sink = AddLogSink([target, pid](LogLevel level, const std::string& text) {
        if (target->fd < 0) return;
        RotateIfFull(*target);
        std::string line = UtcNow() + '\t' + pid + '\t' + LogLevelName(level) + '\t' + text + '\n';
        std::string ignored;
        PrivateFiles::WriteAll(target->fd, line, ignored);
    });
    return true;
}

bool LogFiles::OpenCopy(const fs::path& file, std::string& error) {
    int fd = PrivateFiles::OpenForWriting(file, true, error);
    if (fd < 0) return false;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    CloseTarget(s.copy);
    s.copy.fd = fd;
    s.copy.path = file;
    LogTarget* target = &s.copy;
    s.copy.sink = AddLogSink([target](LogLevel level, const std::string& text) {
        if (target->fd < 0) return;
        std::string line = std::string(LogLevelName(level)) + '\t' + text + '\n';
        std::string ignored;
        PrivateFiles::WriteAll(target->fd, line, ignored);
    });
    return true;
}

void LogFiles::Close() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    CloseTarget(s.state);
    CloseTarget(s.copy);
}

} // namespace engine
