// The daily ad caps under a changing clock, through the program itself: its own
// scene, the simulated clock of a headless run (--clock-start, the script's `clock`)
// and the counters it keeps in the data directory.
#include "ProgramRun.h"
#include "TempDir.h"

#include "core/DateTime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/UtcClock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// The caps' keys in the general wrapper's key space ("__" + key): the shipped default
// interstitial (zx0inter00000002) counts under "cnt_" + z, x, 2, 0.
constexpr const char* INTER_COUNTER = "__cnt_zx20";
constexpr const char* KEYS = "__adnmc_keys";
constexpr const char* LAST_WIPE = "__adnmc_time_dt";

engine::UtcClock::TimePoint Utc(const char* text) {
    auto t = engine::UtcClock::Parse(text);
    EXPECT_TRUE(t) << text;
    return t ? *t : engine::UtcClock::TimePoint{};
}

int Occurrences(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

std::string DateOf(engine::UtcClock::TimePoint t) {
    return engine::UtcClock::Format(t).substr(0, 10);
}

class CapsClockProgramTest : public ::testing::Test {
  protected:
    std::unique_ptr<testing_support::TempDir> data = std::make_unique<testing_support::TempDir>();
    const testing_support::TempDir& dir() const { return *data; }
    void FreshDataDirectory() { data = std::make_unique<testing_support::TempDir>(); }

    // Two interstitials shown, the counters last wiped at `lastWipe`.
    void Prepare(const char* lastWipe, int shown = 2) {
        engine::PrefsStore store;
        ASSERT_TRUE(store.Open(dir().path()).ok);
        store.SetString(LAST_WIPE, DateTime::FromSystemClock(Utc(lastWipe)).ToTickText());
        store.SetString(KEYS, "cnt_zx20");
        store.SetInt(INTER_COUNTER, shown);
        store.SetInt("zentrix_TUTORIALSHOWN", 1);
        ASSERT_TRUE(store.Save());
    }
    // Runs the program from `clockStart` for the script; empty: 8 s (past the splash,
    // when the caps start).
    void Run(const char* clockStart, const std::string& script = "") {
        std::ofstream(dir() / "script.txt") << (script.empty() ? "seconds 8\n" : script);
        auto r = testing_support::RunZentrix({"--headless", "--seed", "5", "--data-dir",
                                              dir().path().string(), "--clock-start", clockStart, "--script",
                                              (dir() / "script.txt").string()});
        ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
        log = r.log;
    }
    struct Stored {
        int shown = -1;
        engine::UtcClock::TimePoint lastWipe{};
    };
    Stored Read() {
        engine::PrefsStore store;
        EXPECT_TRUE(store.Open(dir().path()).ok);
        Stored s;
        s.shown = store.GetInt(INTER_COUNTER, 0);
        if (auto t = DateTime::FromTickText(store.GetString(LAST_WIPE, "")))
            s.lastWipe =
                std::chrono::time_point_cast<engine::UtcClock::TimePoint::duration>(t->ToSystemClock());
        return s;
    }
    std::string log;
};

// One run each. A wipe stores the run's time; a kept day keeps the stored instant.
TEST_F(CapsClockProgramTest, CountersStartAgainOnlyOnALaterDate) {
    struct Case {
        const char* what;
        const char* lastWipe;
        const char* clockStart;
        const char* script; // "": 8 s
        bool wiped;
        const char* wipeDate; // the stored date after a wipe
    };
    // "seconds 130": past the check every 120 s of play.
    const Case cases[] = {
        {"restart the same day", "2026-06-10T08:00:00Z", "2026-06-10T20:00:00Z", "", false, nullptr},
        {"the next date", "2026-06-10T23:00:00Z", "2026-06-11T00:30:00Z", "", true, "2026-06-11"},
        {"midnight during a run", "2026-06-10T08:00:00Z", "2026-06-10T23:59:00Z", "seconds 130\n", true,
         "2026-06-11"},
        {"clock back the same day", "2026-06-10T12:05:00Z", "2026-06-10T12:00:00Z", "", false, nullptr},
        {"clock back the same day, during a run", "2026-06-10T12:00:00Z", "2026-06-10T12:00:30Z",
         "seconds 1\nclock 2026-06-10T11:00:00Z\nseconds 130\n", false, nullptr},
        {"clock forward to the next date, during a run", "2026-06-10T08:00:00Z", "2026-06-10T12:00:00Z",
         "seconds 1\nclock 2026-06-11T09:00:00Z\nseconds 130\n", true, "2026-06-11"},
        {"clock back a day", "2026-06-10T12:00:00Z", "2026-06-09T12:00:00Z", "", false, nullptr},
        {"clock back a day, then midnight reaches the stored date", "2026-06-10T12:00:00Z",
         "2026-06-09T23:59:00Z", "seconds 130\n", false, nullptr},
        {"clock forward a year, the same day of the year", "2026-06-10T12:00:00Z", "2027-06-10T12:00:00Z", "",
         true, "2027-06-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshDataDirectory();
        Prepare(c.lastWipe);
        Run(c.clockStart, c.script);
        const Stored after = Read();
        if (c.wiped) {
            EXPECT_EQ(after.shown, 0);
            EXPECT_EQ(DateOf(after.lastWipe), c.wipeDate) << engine::UtcClock::Format(after.lastWipe);
            EXPECT_EQ(Occurrences(log, "###ADSCOUNTER Wipe"), 1) << "one wipe per new day";
        } else {
            EXPECT_EQ(after.shown, 2) << "the two interstitials still count";
            EXPECT_EQ(after.lastWipe, Utc(c.lastWipe)) << engine::UtcClock::Format(after.lastWipe);
            EXPECT_EQ(Occurrences(log, "###ADSCOUNTER Wipe"), 0);
        }
    }
}

// The clock set back a day keeps the counters through the stored date and wipes them
// on the first check of the day after it.
TEST_F(CapsClockProgramTest, AClockSetBackWaitsUntilItHasPassedTheStoredDate) {
    Prepare("2026-06-10T12:00:00Z");
    Run("2026-06-09T09:00:00Z");
    EXPECT_EQ(Read().shown, 2);
    Run("2026-06-10T18:00:00Z");
    EXPECT_EQ(Read().shown, 2) << "the stored date itself is no new day";
    EXPECT_EQ(Read().lastWipe, Utc("2026-06-10T12:00:00Z"));
    Run("2026-06-11T00:00:05Z");
    EXPECT_EQ(Read().shown, 0);
    EXPECT_EQ(DateOf(Read().lastWipe), "2026-06-11");
}

} // namespace
