#include "engine/platform/LogFiles.h"

#include "engine/Log.h"
#include "engine/platform/PrivateFiles.h"

#include <mutex>

// The page's console is the state log (the log writes every line there already, as it
// does on a terminal): no state folder is kept in the browser's storage, which stays
// for the player's progress. A copy file (--log) works as on the desktop, in the
// module's file system.
namespace engine {
namespace fs = std::filesystem;

namespace {

struct CopyState {
    std::mutex mutex;
    fs::path path;
    int sink = 0;
};
CopyState& Copy() {
    static CopyState s;
    return s;
}

} // namespace

fs::path LogFiles::StateDirectory() {
    return {};
}

bool LogFiles::OpenStateLog(const fs::path&, std::string& error) {
    error = "the browser keeps the log in its console";
    return false;
}

bool LogFiles::OpenCopy(const fs::path& file, std::string& error) {
    if (!PrivateFiles::WriteAtomically(file, "", error)) return false;
    auto& s = Copy();
    std::lock_guard lock(s.mutex);
    if (s.sink) RemoveLogSink(s.sink);
    s.path = file;
    s.sink = AddLogSink([path = file](LogLevel level, const std::string& text) {
        std::string ignored;
        PrivateFiles::Append(path, std::string(LogLevelName(level)) + '\t' + text + '\n', ignored);
    });
    return true;
}

void LogFiles::Close() {
    auto& s = Copy();
    std::lock_guard lock(s.mutex);
    if (s.sink) RemoveLogSink(s.sink);
    s.sink = 0;
    s.path.clear();
}

} // namespace engine
