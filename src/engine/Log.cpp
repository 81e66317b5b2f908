/*
 * Passes each line to stderr and to the registered sinks, with one mutex guarding the settings,
 * the sink table and the delivery, so lines from several threads come out whole and in one order.
 */
#include "engine/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    std::map<int, LogSink> sinks;
    int nextSink = 1;
    LogLevel consoleLevel = LogLevel::info;
    bool console = true;
};
LogState& State() {
    // Built on first use, so logging already works while other static objects are being set up.
    static LogState s;
    return s;
}
} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::info:
        return "info";
    case LogLevel::warning:
        return "warning";
    case LogLevel::error:
        return "error";
    }
    return "info";
}

void Log(LogLevel level, std::string_view text) {
    auto& s = State();
    std::string line(text);
    std::lock_guard lock(s.mutex);
    if (s.console && level >= s.consoleLevel)
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
    // The console level has no say here; sinks run in the order of their handles.
    for (auto& [id, sink] : s.sinks)
        sink(level, line);
}

void SetConsoleLevel(LogLevel minimum) {
    std::lock_guard lock(State().mutex);
    State().consoleLevel = minimum;
}

void SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().console = enabled;
}

int AddLogSink(LogSink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Handles count up from 1 and are not reused after removal.
    int id = s.nextSink++;
    s.sinks[id] = std::move(sink);
    return id;
}

void RemoveLogSink(int handle) {
    std::lock_guard lock(State().mutex);
    State().sinks.erase(handle);
}

} // namespace engine
