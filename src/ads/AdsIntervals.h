#pragma once
// The clock of the interstitial timing rules: the application's start, the close of
// the last full-screen ad, and the first launch ever ("FIRST_LAUNCH_DATE", stored as
// ISO 8601 UTC text, read back to the same instant on any machine). Initialised on
// first use. "Now" is the network layer's UTC clock, read once per engine and then
// advanced by the engine's real-time clock. Main thread only.
#include <chrono>
#include <cstdint>
#include <string>

namespace AdNetworks {

class AdsIntervals {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    static constexpr const char* FIRST_LAUNCH_DATE_KEY = "FIRST_LAUNCH_DATE";

    // _initTime = now minus the game clock; the last show = _initTime.
    static void Initialize();
    // A full-screen ad was closed now.
    static void OnAdsWatch();
    static TimePoint lastTimeShow();
    static double secondsAfterLastAds();
    static double secondsAfterInit();
    static double secondsAfterFirstLaunch();

    // "2026-12-24T06:15:50.123Z"; parsing accepts that form with or without the
    // fraction; nullopt-like: a text that does not parse gives TimePoint::min().
    static std::string FormatUtc(TimePoint t);
    static TimePoint ParseUtc(const std::string& text);

    // Test support: forget the clock (the next query initialises it again).
    static void ResetStatics();

    static TimePoint Now();

  private:
    static void CheckInit();
    static inline bool _clockSet = false;
    static inline std::uint64_t _clockGeneration = 0;
    static inline TimePoint _utcAtStart{};
    static inline bool isInitied = false;
    static inline TimePoint _initTime{};
    static inline TimePoint _lashShowTime{};
};

} // namespace AdNetworks
