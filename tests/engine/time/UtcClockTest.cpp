/*
 * Checks the UTC clock: reading and writing ISO 8601 text, the simulated clock that follows the
 * engine's time, and the rules for replacing the clock's source. That source is shared by the
 * whole process, so the fixture resets it after each test and no test sees another's clock.
 * Expected instants are built with std::chrono's calendar through At, independently of the parser
 * under test. Where frames have run, times are compared after rounding down to whole seconds;
 * where none have, they must match exactly.
 */
#include "engine/time/UtcClock.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

namespace {

using engine::UtcClock;
using namespace std::chrono;

// The time of day is simply added to midnight UTC and not checked, so hour 24 would give the next
// day.
UtcClock::TimePoint At(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return UtcClock::TimePoint(sys_days(year{y} / month{m} / day{d}) + hours(h) + minutes(mi) + seconds(s));
}

class UtcClockTest : public ::testing::Test {
  protected:
    // Without this a simulated or fixed clock would outlive its test, and the last test below
    // starts by expecting the system clock.
    void TearDown() override { UtcClock::Install(nullptr); }
};

// An offset is subtracted to get UTC: 00:59:30+01:00 on the 30th is 23:59:30 on the 29th, and
// 18:29:30-0530 is the same instant. The +01:00 case on 1 January shows the subtraction reaching
// back into the previous year.
TEST_F(UtcClockTest, ParsesIso8601InUtcAndWithOffsets) {
    struct Case {
        const char* text;
        UtcClock::TimePoint expected;
    };
    const Case cases[] = {
        {"2026-12-29", At(2026, 12, 29)},
        {"2026-12-29T23:59:30Z", At(2026, 12, 29, 23, 59, 30)},
        {"2026-12-29t23:59:30z", At(2026, 12, 29, 23, 59, 30)},
        {"2026-12-29T23:59:30", At(2026, 12, 29, 23, 59, 30)},
        {"2026-12-29T23:59Z", At(2026, 12, 29, 23, 59)},
        {"2026-12-30T00:59:30+01:00", At(2026, 12, 29, 23, 59, 30)},
        {"2026-12-29T18:29:30-0530", At(2026, 12, 29, 23, 59, 30)},
        {"2026-01-01T00:30:00+01:00", At(2025, 12, 31, 23, 30)},
        {"2028-02-29T12:00:00Z", At(2028, 2, 29, 12)},
        {"1970-01-01T00:00:00Z", At(1970, 1, 1)},
        {"2200-12-31T23:59:59Z", At(2200, 12, 31, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        const std::optional<UtcClock::TimePoint> parsed = UtcClock::Parse(c.text);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text << " read as " << UtcClock::Format(*parsed);
    }
    // The digits are a decimal fraction, not a count of milliseconds: .25 is 250 ms.
    const auto withFraction = UtcClock::Parse("2026-12-29T23:59:30.25Z");
    ASSERT_TRUE(withFraction);
    EXPECT_EQ(*withFraction, At(2026, 12, 29, 23, 59, 30) + milliseconds(250));
}

// The accepted years are 1970 to 2200, and the limit applies to the instant after its offset:
// 1970-01-01T00:30:00+01:00 is 23:30 on 31 December 1969 and is refused. 2026-02-29 fails because
// 2026 is no leap year, while the test above accepts the same day in 2028. Leap seconds, hour 24,
// trailing spaces and ten fraction digits are refused too.
TEST_F(UtcClockTest, RefusesWhatIsNotAnInstant) {
    for (const char* text : {"",
                             "now",
                             "2026",
                             "2026-12",
                             "2026-13-01",
                             "2026-00-10",
                             "2026-02-29",
                             "2026-04-31",
                             "2026-12-29T24:00:00Z",
                             "2026-12-29T23:60Z",
                             "2026-12-29T23:59:60Z",
                             "2026-12-29 23:59:30",
                             "2026-12-29T23:59:30Q",
                             "2026-12-29T23:59:30Z ",
                             "2026-12-29T23:59:30+1",
                             "2026-12-29T23:59:30+24:00",
                             "2026-12-29T23:59:30.Z",
                             "2026-12-29T23:59:30.1234567890Z",
                             "1969-12-31T23:59:59Z",
                             "2201-01-01",
                             "9999-12-31T23:59:59Z",
                             "1970-01-01T00:30:00+01:00",
                             "+2026-12-29",
                             "2026-1-29"})
        EXPECT_FALSE(UtcClock::Parse(text)) << "'" << text << "'";
}

TEST_F(UtcClockTest, FormatsWhatItParses) {
    EXPECT_EQ(UtcClock::Format(At(2026, 12, 29, 23, 59, 30)), "2026-12-29T23:59:30Z");
    // Milliseconds are padded to three digits, 67 becoming .067, and left out when zero, as the
    // line above shows.
    EXPECT_EQ(UtcClock::Format(At(2026, 1, 2, 3, 4, 5) + milliseconds(67)), "2026-01-02T03:04:05.067Z");
    // Only texts already in the written form come back unchanged; a bare date would gain a time.
    for (const char* text : {"2026-12-29T23:59:30Z", "2028-02-29T00:00:00.500Z", "1970-01-01T00:00:00Z"})
        EXPECT_EQ(UtcClock::Format(*UtcClock::Parse(text)), text);
}

TEST_F(UtcClockTest, TheSimulatedClockRunsOnTheEnginesRealTime) {
    testing_support::HeadlessEngine eng;
    const auto start = At(2026, 12, 29, 23, 59, 30);
    UtcClock::StartSimulated(start);
    EXPECT_TRUE(UtcClock::IsSimulated());
    // Exact, since no frame has run since the start.
    EXPECT_EQ(UtcClock::Now(), start);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(UtcClock::Now(), start) << "wall time does not move the simulated clock";

    // 23:59:30 plus 45 seconds passes midnight, to 00:00:15 on the 30th.
    eng.Seconds(45);
    EXPECT_EQ(floor<seconds>(UtcClock::Now()), At(2026, 12, 30, 0, 0, 15))
        << UtcClock::Format(UtcClock::Now());

    // Paused, the application does not advance and neither does its clock.
    eng.engine.SetPaused(true);
    eng.Seconds(10);
    eng.engine.SetPaused(false);
    EXPECT_EQ(floor<seconds>(UtcClock::Now()), At(2026, 12, 30, 0, 0, 15));

    // Under another application's screen (a full-screen ad) real time, and UTC, go on.
    struct Cover : engine::ForegroundActivity {
        // Does nothing: being in the foreground is all the test needs.
        void Step(float) override {}
    } cover;
    eng.engine.SetForegroundActivity(&cover);
    eng.Seconds(30);
    // The engine was given a pointer to a local, so it is cleared before the local goes out of
    // scope.
    eng.engine.SetForegroundActivity(nullptr);
    EXPECT_EQ(floor<seconds>(UtcClock::Now()), At(2026, 12, 30, 0, 0, 45));

    // The player sets the clock back an hour: it runs on from there.
    ASSERT_TRUE(UtcClock::SetSimulatedNow(At(2026, 12, 29, 23, 0, 0)));
    EXPECT_EQ(UtcClock::Now(), At(2026, 12, 29, 23, 0, 0));
    eng.Seconds(2);
    EXPECT_EQ(floor<seconds>(UtcClock::Now()), At(2026, 12, 29, 23, 0, 2));
}

TEST_F(UtcClockTest, TheSystemClockAndAnInstalledSourceCannotBeSet) {
    EXPECT_FALSE(UtcClock::IsSimulated());
    EXPECT_FALSE(UtcClock::SetSimulatedNow(At(2000, 1, 1)));
    // Taken first, so a clock that follows the system's cannot read earlier.
    const auto before = system_clock::now();
    EXPECT_GE(UtcClock::Now(), before);

    const auto fixed = At(2030, 6, 1);
    UtcClock::InstallFunction([fixed] { return fixed; });
    EXPECT_EQ(UtcClock::Now(), fixed);
    // A refused call must also leave the time alone, which the next line checks.
    EXPECT_FALSE(UtcClock::SetSimulatedNow(At(2000, 1, 1)));
    EXPECT_EQ(UtcClock::Now(), fixed);

    // Starting the simulation replaces the installed function, and installing a null one then ends
    // the simulation.
    UtcClock::StartSimulated(fixed);
    UtcClock::InstallFunction(nullptr);
    EXPECT_FALSE(UtcClock::IsSimulated()) << "installing a source ends the simulated clock";
    EXPECT_GE(UtcClock::Now(), before);
}

} // namespace
