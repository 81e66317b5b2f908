#pragma once
// The engine's own built-in usage analytics: a switch for the device statistics and
// one for the analytics as a whole. Both start on; every change is logged. The
// desktop engine sends nothing either way; the switches record what the player chose.
// Thread-safe.
namespace engine {

class EngineAnalytics {
  public:
    static void SetDeviceStatsEnabled(bool enabled);
    static bool deviceStatsEnabled();
    static void SetEnabled(bool enabled);
    static bool enabled();
    // Both on again (tests).
    static void Reset();
};

} // namespace engine
