#pragma once
// The one place the game reads the current UTC time from: ad caps, the review prompt,
// the ads settings' first launch date, progress reports, remote configuration.
//
// A platform supplies the clock (UtcClock::Install). A window uses the system clock.
// A headless run uses a simulated clock: a start instant plus the engine's real time
// (1/60 s a headless frame), so the same seed, input and start give the same run on
// any machine, dates included. The engine tells the clock its real time at every
// frame (PublishRealTime); the clock may be read from any thread.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class UtcClockSource {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~UtcClockSource() = default;
    // Current UTC time. Any thread.
    virtual TimePoint Now() const = 0;
};

class UtcClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    // The last year Parse accepts: the system clock's nanosecond count ends in 2262.
    static constexpr int MAX_YEAR = 2200;

    // Current UTC time from the installed source (the system clock when none is). Any thread.
    static TimePoint Now();
    // The system's own clock, whatever clock is installed.
    static TimePoint SystemNow();

    // Replaces the source (nullptr: the system clock). Any thread.
    static void Install(std::shared_ptr<const UtcClockSource> source);
    // Installs a source that calls `now` (nullptr: the system clock); for tools and tests.
    static void InstallFunction(std::function<TimePoint()> now);

    // Installs the simulated clock: from now on UTC is `start` plus the engine's real time.
    static void StartSimulated(TimePoint start);
    // True while the simulated clock is installed.
    static bool IsSimulated();
    // Sets the simulated clock to `now` at the current real time, as a player who
    // changes the device's clock (forward or back). False when the clock is not simulated.
    static bool SetSimulatedNow(TimePoint now);

    // Engine use: the engine's real time in seconds, at the start of each frame.
    static void PublishRealTime(double seconds);

    // ISO-8601 in UTC: "2026-12-29T21:30:00Z", or with a fraction of a second when
    // there is one ("…:00.250Z").
    static std::string Format(TimePoint time);
    // Parses "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS[.fff…]]" followed by "Z", "+HH:MM",
    // "-HH:MM", "+HHMM", "-HHMM" or nothing (UTC). Years 1970 to MAX_YEAR; nullopt for
    // anything else, an impossible date or time included.
    static std::optional<TimePoint> Parse(std::string_view text);
};

} // namespace engine
