/*
 * Converts between tick counts, stored text and calendar dates, with range checks on parsed text.
 */
#include "core/DateTime.h"

#include "engine/time/UtcClock.h"

#include <charconv>

std::optional<DateTime> DateTime::FromTickText(std::string_view text) {
    std::int64_t ticks = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, ticks);
    // The end test rejects trailing characters: "12a" parses as 12 but stops early, so it gives
    // nullopt.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    if (!IsValidTicks(ticks)) return std::nullopt;
    return DateTime(ticks);
}

DateTime DateTime::UtcNow() {
    return FromSystemClock(engine::UtcClock::Now());
}

std::chrono::year_month_day DateTime::Date() const {
    return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(ToSystemClock()));
}

int DateTime::DayOfYear() const {
    auto date = Date();
    // Subtracting day counts handles leap years: March 1 gives 59 + 1 = 60, or 61 in a leap year.
    auto firstOfYear = std::chrono::sys_days(date.year() / std::chrono::January / 1);
    return static_cast<int>((std::chrono::sys_days(date) - firstOfYear).count()) + 1;
}
