/*
 * Measures the seconds since the application's start, the last full-screen ad and the first
 * launch, all on one UTC time line that advances with engine time. The elapsed-time queries go
 * through CheckInit, which sets the start on first use, so callers need no set-up call. Only the
 * first launch goes to the preference store, as text; the other times live in static fields.
 */
#include "ads/AdsIntervals.h"

#include "engine/prefs/PrefsStore.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"

#include <cstdio>
#include <ctime>

namespace AdNetworks {

namespace {
using namespace std::chrono;
double Seconds(system_clock::duration d) {
    return duration<double>(d).count();
}
system_clock::duration FromSeconds(double s) {
    return duration_cast<system_clock::duration>(duration<double>(s));
}
} // namespace

// UTC as the engine sees it: the UTC clock read once per engine, advanced by the
// engine's real-time clock (1/60 s a headless frame), so that a headless run keeps
// the same intervals on any machine.
AdsIntervals::TimePoint AdsIntervals::Now() {
    if (_clockGeneration != engine::Time::generation() || !_clockSet) {
        _clockSet = true;
        _clockGeneration = engine::Time::generation();
        // Real time already elapsed is taken off here because the return adds it back: first read
        // at 12:00:10 with 10 s elapsed, the base is 12:00:00, and at 25 s the result is 12:00:25.
        _utcAtStart = engine::UtcClock::Now() - FromSeconds(engine::Time::realTimeAsDouble());
    }
    return _utcAtStart + FromSeconds(engine::Time::realTimeAsDouble());
}

void AdsIntervals::CheckInit() {
    if (!isInitied) Initialize();
}

void AdsIntervals::Initialize() {
    isInitied = true;
    // The first query may come late: with the game clock at 30 s the start is put 30 s back, so
    // secondsAfterInit begins at 30, not 0.
    _initTime = Now() - FromSeconds(engine::Time::timeAsDouble());
    _lashShowTime = _initTime;
}

void AdsIntervals::OnAdsWatch() {
    CheckInit();
    _lashShowTime = Now();
}

AdsIntervals::TimePoint AdsIntervals::lastTimeShow() {
    CheckInit();
    return _lashShowTime;
}

double AdsIntervals::secondsAfterLastAds() {
    CheckInit();
    return Seconds(Now() - _lashShowTime);
}

double AdsIntervals::secondsAfterInit() {
    CheckInit();
    return Seconds(Now() - _initTime);
}

double AdsIntervals::secondsAfterFirstLaunch() {
    CheckInit();
    auto& store = engine::PrefsStore::Current();
    TimePoint first;
    if (store.HasKey(FIRST_LAUNCH_DATE_KEY)) {
        first = ParseUtc(store.GetString(FIRST_LAUNCH_DATE_KEY, ""));
    } else {
        // Written only while the key is missing, so later runs keep measuring from the same
        // instant.
        first = _initTime;
        store.SetString(FIRST_LAUNCH_DATE_KEY, FormatUtc(first));
    }
    // The earliest date-time (0001-01-01) when the stored text does not parse.
    if (first == TimePoint::min()) return Seconds(Now().time_since_epoch()) + 62135596800.0;
    return Seconds(Now() - first);
}

std::string AdsIntervals::FormatUtc(TimePoint t) {
    // Floor, not truncation, keeps the milliseconds non-negative before 1970: -0.25 s splits into
    // -1 s and 750 ms.
    const auto secs = floor<seconds>(t);
    const auto ms = duration_cast<milliseconds>(t - secs).count();
    const std::time_t tt = system_clock::to_time_t(secs);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

AdsIntervals::TimePoint AdsIntervals::ParseUtc(const std::string& text) {
    if (text.size() > 40) return TimePoint::min();
    int y, mo, d, h, mi, s, n = 0;
    // %n stores the characters consumed and is not counted in the result; requiring 19 rejects
    // unpadded fields such as a one-digit month.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6 || n != 19)
        return TimePoint::min();
    int ms = 0;
    std::size_t pos = 19;
    if (pos < text.size() && text[pos] == '.') {
        int digits = 0;
        ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (digits < 3) ms = ms * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return TimePoint::min();
        // Scales a short fraction to milliseconds: ".5" reads as 5 and becomes 500, while digits
        // after the third were dropped above.
        for (int k = digits; k < 3; ++k)
            ms *= 10;
    }
    if (pos + 1 != text.size() || text[pos] != 'Z') return TimePoint::min();
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return TimePoint::min();
    return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

void AdsIntervals::ResetStatics() {
    isInitied = false;
    _clockSet = false;
}

} // namespace AdNetworks
