/*
 * Converts the SDK's text values to typed ones and formats times for display. A text that doesn't
 * parse yields zero or false and no error, so callers can't tell it from a real zero.
 */
#include "engine/sdk/remoteconfig/RemoteConfig.h"

#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"
#include "engine/sdk/remoteconfig/RemoteValueText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace engine::sdk {

std::int64_t ConfigValue::LongValue() const {
    return ParseRemoteInt64(_text).value_or(0);
}

double ConfigValue::DoubleValue() const {
    return ParseRemoteDouble(_text).value_or(0.0);
}

bool ConfigValue::BooleanValue() const {
    static constexpr std::array<const char*, 6> TRUE_TEXTS{"1", "true", "t", "yes", "y", "on"};
    // Works on a lower-case copy, so "Yes" matches "yes". White space isn't trimmed: " true" reads
    // false.
    std::string lower(_text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return std::find(TRUE_TEXTS.begin(), TRUE_TEXTS.end(), lower) != TRUE_TEXTS.end();
}

std::string FormatConfigTime(std::chrono::system_clock::time_point time) {
    // Drops the fraction towards the past, so 12:34:56.9 shows as 12:34:56.
    return FormatConfigTime(std::chrono::floor<std::chrono::seconds>(time));
}

std::string FormatConfigTime(std::chrono::sys_seconds time) {
    using namespace std::chrono;
    // Flooring keeps the remainder non-negative before 1970 too: one second before the epoch gives
    // 1969-12-31 and 23:59:59.
    auto day = floor<days>(time);
    year_month_day date(day);
    hh_mm_ss clock(time - day);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld UTC", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(clock.hours().count()),
                  static_cast<long long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
    return text;
}

IRemoteConfig& RemoteConfig() {
    return RemoteConfigStandIn::Instance();
}

} // namespace engine::sdk
