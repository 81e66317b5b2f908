/*
 * Holds two independent process-wide switches as atomics, so threads can read or flip them without
 * a lock; both setters share a helper that stores the value, then logs it even if nothing changed.
 */
#include "engine/platform/EngineAnalytics.h"

#include "engine/Log.h"

#include <atomic>
#include <string>

namespace engine {

namespace {
std::atomic<bool> g_deviceStats{true};
std::atomic<bool> g_enabled{true};

void Set(std::atomic<bool>& flag, bool value, const char* what) {
    flag.store(value);
    LogInfo(std::string("Engine analytics: ") + what + " " + (value ? "on" : "off"));
}
} // namespace

void EngineAnalytics::SetDeviceStatsEnabled(bool enabled) {
    Set(g_deviceStats, enabled, "device statistics");
}
bool EngineAnalytics::deviceStatsEnabled() {
    return g_deviceStats.load();
}
void EngineAnalytics::SetEnabled(bool enabled) {
    Set(g_enabled, enabled, "usage analytics");
}
bool EngineAnalytics::enabled() {
    return g_enabled.load();
}
// Stores directly instead of going through Set, so no log line appears.
void EngineAnalytics::Reset() {
    g_deviceStats.store(true);
    g_enabled.store(true);
}

} // namespace engine
