#pragma once
// Where the log's lines are kept besides the terminal. The state log keeps every
// line of every run ("<UTC time><TAB><process id><TAB>level<TAB>text") in
// zentrix.log under the user's state folder, rotated: past MAX_STATE_LOG_BYTES the
// file becomes zentrix.log.1 (replacing the one before) and a new one starts, so the
// two stay bounded. A copy file (--log FILE) gets this run's lines as
// "level<TAB>text". Both are created readable by the user alone. A write that fails
// (a full disk) drops the line; the run goes on. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

class LogFiles {
  public:
    static constexpr const char* STATE_LOG_NAME = "zentrix.log";
    static constexpr std::uint64_t MAX_STATE_LOG_BYTES = 1u << 20;

    // $XDG_STATE_HOME/zentrix, else ~/.local/state/zentrix; empty when neither is known.
    static std::filesystem::path StateDirectory();
    // Appends every further line to `dir`/zentrix.log (making `dir` 0700). False
    // with the reason when the file cannot be opened.
    static bool OpenStateLog(const std::filesystem::path& dir, std::string& error);
    // Writes every further line of this run to `file` (truncated). False with the reason.
    static bool OpenCopy(const std::filesystem::path& file, std::string& error);
    // Stops writing both and closes them.
    static void Close();
};

} // namespace engine
