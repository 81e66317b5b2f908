#pragma once
// A point in time as a tick count: signed 64-bit, 100-nanosecond intervals since
// 0001-01-01 00:00:00 (proleptic Gregorian), with no time-zone kind. The game
// stores date-times as the decimal text of this count.
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class DateTime {
  public:
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, Ticks>;

    static constexpr std::int64_t MIN_TICKS = 0;
    // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t MAX_TICKS = 3'155'378'975'999'999'999;
    // Ticks of 1970-01-01 00:00:00, the system clock's epoch.
    static constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;

    constexpr DateTime() = default;
    // Values outside MIN_TICKS..MAX_TICKS are clamped into the range.
    static constexpr DateTime FromTicks(std::int64_t ticks) {
        return DateTime(ticks < MIN_TICKS ? MIN_TICKS : (ticks > MAX_TICKS ? MAX_TICKS : ticks));
    }
    static constexpr bool IsValidTicks(std::int64_t ticks) {
        return ticks >= MIN_TICKS && ticks <= MAX_TICKS;
    }
    // Parses the decimal tick text the preference wrappers store; nullopt when the
    // text is not a whole signed 64-bit decimal or lies outside the valid range.
    static std::optional<DateTime> FromTickText(std::string_view text);
    // The current UTC time from the engine's clock (engine::UtcClock::Now).
    static DateTime UtcNow();

    template <typename Duration>
    static DateTime FromSystemClock(std::chrono::time_point<std::chrono::system_clock, Duration> time) {
        auto sinceEpoch = std::chrono::floor<Ticks>(time.time_since_epoch());
        return FromTicks(UNIX_EPOCH_TICKS + sinceEpoch.count());
    }
    TimePoint ToSystemClock() const { return TimePoint(Ticks(_ticks - UNIX_EPOCH_TICKS)); }

    constexpr std::int64_t ticks() const { return _ticks; }
    std::string ToTickText() const { return std::to_string(_ticks); }
    // Calendar date of this instant (read as UTC).
    std::chrono::year_month_day Date() const;
    // 1 for January 1st.
    int DayOfYear() const;
    // (this − other) in seconds.
    double SecondsSince(DateTime other) const {
        return static_cast<double>(_ticks - other._ticks) / static_cast<double>(TICKS_PER_SECOND);
    }
    DateTime AddSeconds(double seconds) const {
        return FromTicks(_ticks + static_cast<std::int64_t>(seconds * static_cast<double>(TICKS_PER_SECOND)));
    }

    constexpr auto operator<=>(const DateTime&) const = default;

  private:
    constexpr explicit DateTime(std::int64_t ticks) : _ticks(ticks) {}
    std::int64_t _ticks = 0;
};
