/*
 * Supplies UTC time from a replaceable source and converts instants to and from ISO-8601 text. The
 * source sits in one mutex-guarded state; a read copies the pointer under the lock and asks the
 * source after releasing it. The simulated source holds only the instant matching real time 0 and
 * adds the last published real time on each read, so it advances only when PublishRealTime stores
 * a later value. Parse goes through the calendar helpers to reach a day count, while Format uses
 * the chrono calendar types.
 */
#include "engine/time/UtcClock.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
using namespace std::chrono;

// The engine's real time, in nanoseconds, as last published.
std::atomic<std::int64_t> g_realTimeNs{0};

// Relaxed order is enough: the count is a single value and no other data is handed over with it.
system_clock::duration RealTime() {
    return duration_cast<system_clock::duration>(nanoseconds(g_realTimeNs.load(std::memory_order_relaxed)));
}

class SimulatedSource final : public UtcClockSource {
  public:
    explicit SimulatedSource(TimePoint start) : _startRep(start.time_since_epoch().count()) {}
    TimePoint Now() const override {
        return TimePoint(system_clock::duration(_startRep.load(std::memory_order_relaxed))) + RealTime();
    }
    // Moves the start rather than the real time: at real time 10 s, setting 12:00:00 stores
    // 11:59:50, and reads go on advancing from 12:00:00.
    void SetNow(TimePoint now) { _startRep.store((now - RealTime()).time_since_epoch().count()); }

  private:
    // The instant at real time 0.
    std::atomic<system_clock::duration::rep> _startRep;
};

class FunctionSource final : public UtcClockSource {
  public:
    explicit FunctionSource(std::function<TimePoint()> now) : _now(std::move(now)) {}
    TimePoint Now() const override { return _now(); }

  private:
    std::function<TimePoint()> _now;
};

// The mutex guards both pointers, which change together: `simulated` is either null or the same
// object as `source`.
struct ClockState {
    std::mutex mutex;
    std::shared_ptr<const UtcClockSource> source;
    std::shared_ptr<SimulatedSource> simulated; // the source, while it is the simulated one
};
ClockState& State() {
    static ClockState s;
    return s;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    // Counts years from March, so that a leap day falls at the end of its year. 1970-01-01 becomes
    // year 1969, day 306, and the result is 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, as it indexes the table.
unsigned DaysInMonth(int y, unsigned m) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads exactly `count` digits at `pos`.
bool Digits(std::string_view text, size_t& pos, size_t count, int& out) {
    // On failure `pos` and `out` keep their values; both are written only after every digit has
    // been read.
    if (pos + count > text.size()) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}
} // namespace

UtcClock::TimePoint UtcClock::SystemNow() {
    return system_clock::now();
}

UtcClock::TimePoint UtcClock::Now() {
    // The copy keeps the source alive if another thread replaces it meanwhile. Calling it outside
    // the lock lets a source use UtcClock itself without deadlocking.
    std::shared_ptr<const UtcClockSource> source;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        source = s.source;
    }
    return source ? source->Now() : SystemNow();
}

void UtcClock::Install(std::shared_ptr<const UtcClockSource> source) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.source = std::move(source);
    s.simulated.reset();
}

void UtcClock::InstallFunction(std::function<TimePoint()> now) {
    // An empty function installs no source, so Now never calls an empty one.
    Install(now ? std::make_shared<FunctionSource>(std::move(now)) : nullptr);
}

void UtcClock::StartSimulated(TimePoint start) {
    auto simulated = std::make_shared<SimulatedSource>(start - RealTime());
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Copied before the move below, which leaves the local pointer null.
    s.source = simulated;
    s.simulated = std::move(simulated);
}

bool UtcClock::IsSimulated() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.simulated != nullptr;
}

bool UtcClock::SetSimulatedNow(TimePoint now) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.simulated) return false;
    s.simulated->SetNow(now);
    return true;
}

void UtcClock::PublishRealTime(double seconds) {
    // The cast truncates, so half a nanosecond is added away from zero to round to nearest: 1/60 s
    // becomes 16666667 ns.
    g_realTimeNs.store(static_cast<std::int64_t>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5)),
                       std::memory_order_relaxed);
}

std::string UtcClock::Format(TimePoint time) {
    const auto sinceEpoch = time.time_since_epoch();
    // Rounds down, not toward zero, so the time of day is never negative: one second before 1970
    // gives 1969-12-31 23:59:59.
    const auto days = floor<std::chrono::days>(sinceEpoch);
    const year_month_day date{sys_days(days)};
    const auto inDay = sinceEpoch - days;
    const auto secs = floor<seconds>(inDay);
    const hh_mm_ss<seconds> hms(secs);
    const long long millis = duration_cast<milliseconds>(inDay - secs).count();
    char buf[48];
    // Anything below a millisecond is dropped, so 0.9 ms prints without a fraction.
    if (millis)
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03lldZ", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                      static_cast<int>(hms.seconds().count()), millis);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                      static_cast<int>(hms.seconds().count()));
    return buf;
}

std::optional<UtcClock::TimePoint> UtcClock::Parse(std::string_view text) {
    size_t pos = 0;
    int y = 0, mo = 0, d = 0;
    if (!Digits(text, pos, 4, y) || !Expect(text, pos, '-') || !Digits(text, pos, 2, mo) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, d))
        return std::nullopt;
    // The month is checked before DaysInMonth uses it as an index.
    if (y < 1970 || y > UtcClock::MAX_YEAR || mo < 1 || mo > 12 || d < 1 ||
        static_cast<unsigned>(d) > DaysInMonth(y, mo))
        return std::nullopt;
    int h = 0, mi = 0, s = 0;
    std::int64_t fractionNs = 0;
    std::int64_t offsetMinutes = 0;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != 't') return std::nullopt;
        ++pos;
        if (!Digits(text, pos, 2, h) || !Expect(text, pos, ':') || !Digits(text, pos, 2, mi))
            return std::nullopt;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!Digits(text, pos, 2, s)) return std::nullopt;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                size_t digits = 0;
                // Nanoseconds worth of the next digit: ".25" adds 200,000,000 and 50,000,000.
                // After nine digits it is 0, and a tenth digit is rejected.
                std::int64_t scale = 100'000'000;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    fractionNs += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                    if (++digits > 9) return std::nullopt;
                }
                if (digits == 0) return std::nullopt;
            }
        }
        if (h > 23 || mi > 59 || s > 59) return std::nullopt;
        if (pos < text.size()) {
            const char zone = text[pos++];
            if (zone == 'Z' || zone == 'z') {
                // UTC
            } else if (zone == '+' || zone == '-') {
                int oh = 0, om = 0;
                if (!Digits(text, pos, 2, oh)) return std::nullopt;
                if (pos < text.size() && text[pos] == ':') ++pos;
                if (!Digits(text, pos, 2, om) || oh > 23 || om > 59) return std::nullopt;
                // The offset is subtracted below: 01:30+02:00 is 23:30 UTC on the day before.
                offsetMinutes = (zone == '+' ? 1 : -1) * (oh * 60 + om);
            } else {
                return std::nullopt;
            }
        }
        if (pos != text.size()) return std::nullopt;
    }
    const std::int64_t totalSeconds =
        DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 +
        s - offsetMinutes * 60;
    // An offset can push an accepted date before the epoch: 1970-01-01T00:00+01:00 gives -3600 and
    // is rejected.
    if (totalSeconds < 0) return std::nullopt;
    return TimePoint(duration_cast<system_clock::duration>(seconds(totalSeconds) + nanoseconds(fractionNs)));
}

} // namespace engine
