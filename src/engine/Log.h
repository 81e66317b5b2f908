#pragma once
// Logging with three levels. Lines at or above the console level go to stderr;
// every line goes to the sinks: the log files (engine/platform/LogFiles) and the
// captures tests install.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { info, warning, error };

const char* LogLevelName(LogLevel level);

// Thread-safe; may be called from any thread and during callbacks.
void Log(LogLevel level, std::string_view text);
inline void LogInfo(std::string_view text) {
    Log(LogLevel::info, text);
}
inline void LogWarning(std::string_view text) {
    Log(LogLevel::warning, text);
}
inline void LogError(std::string_view text) {
    Log(LogLevel::error, text);
}

// Lines below this level are not printed to stderr (sinks and the file still get them).
void SetConsoleLevel(LogLevel minimum);
void SetConsoleEnabled(bool enabled);

using LogSink = std::function<void(LogLevel, const std::string&)>;
// Returns a handle for RemoveLogSink. Sinks are called under the log lock.
int AddLogSink(LogSink sink);
void RemoveLogSink(int handle);

} // namespace engine
