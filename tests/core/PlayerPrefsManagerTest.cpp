/*
 * Checks the three preference wrappers and the date type against one in-memory store. A value goes
 * in through a wrapper, and the test reads the raw key from the store or asks another wrapper for
 * it, so both the key layout and the stored form are pinned down. The cached wrapper adds state of
 * its own, a bool cache that outlives a single call, so the fixture clears it along with the
 * current store around each test. The date tests also replace the UTC clock, which the fixture
 * resets afterwards.
 */
#include "core/PlayerPrefsManager.h"

#include "core/DateTime.h"
#include "core/PlayerPrefsManagerCached.h"
#include "core/ZentrixPlayerPrefsManager.h"
#include "engine/net/Network.h"
#include "engine/prefs/PrefsStore.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::PrefsStore;
using GamePrefs = Zentrix::Scripts::PlayerPrefsManager;

// Each test gets its own in-memory store as the current one and an empty bool cache.
class PrefsWrapperTest : public ::testing::Test {
  protected:
    // The store must be current before a wrapper is used, since the wrappers take no store
    // argument and reach it through this static setting.
    void SetUp() override {
        PrefsStore::SetCurrent(&store);
        PlayerPrefsManagerCached::ClearCache();
    }
    // The store is a member of the fixture and dies right after this, so the static pointer to it
    // has to be cleared first. The cache and the clock are static too and would leak answers into
    // the next test.
    void TearDown() override {
        PrefsStore::SetCurrent(nullptr);
        PlayerPrefsManagerCached::ClearCache();
        engine::Network::SetUtcClock(nullptr);
    }
    PrefsStore store;
};

// The general and the cached wrapper put "__" before the name, the game wrapper puts "zentrix_",
// and a date also gets "_dt" at the end. A date is kept as decimal text of its ticks, so 5 ticks
// become "5".
TEST_F(PrefsWrapperTest, EachWrapperComposesItsStoredKey) {
    PlayerPrefsManager::SetInt("SHOPITEMTOUSE", 1);
    PlayerPrefsManagerCached::SetInt("cnt_ab", 2);
    GamePrefs::SetInt("HIGHSCORE", 3);
    PlayerPrefsManager::SetDateTime("adnmc_time", DateTime::FromTicks(5));

    EXPECT_EQ(store.GetInt("__SHOPITEMTOUSE", 0), 1);
    EXPECT_EQ(store.GetInt("__cnt_ab", 0), 2);
    EXPECT_EQ(store.GetInt("zentrix_HIGHSCORE", 0), 3);
    EXPECT_EQ(store.GetString("__adnmc_time_dt", ""), "5");
}

// The same name gives two stored keys, "zentrix_HIGHSCORE" and "__HIGHSCORE", so a value written
// through one wrapper is absent from the other.
TEST_F(PrefsWrapperTest, TheGameWrapperAndTheGeneralWrapperDoNotShareKeys) {
    GamePrefs::SetInt("HIGHSCORE", 5);
    EXPECT_EQ(PlayerPrefsManager::GetInt("HIGHSCORE", 0), 0);
    EXPECT_FALSE(PlayerPrefsManager::HasKey("HIGHSCORE"));
    EXPECT_EQ(GamePrefs::GetInt("HIGHSCORE", 0), 5);
}

TEST_F(PrefsWrapperTest, TheCachedWrapperSharesTheGeneralKeySpace) {
    PlayerPrefsManager::SetBool("flag", true);
    EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("flag", false));
    PlayerPrefsManagerCached::SetInt("count", 4);
    EXPECT_EQ(PlayerPrefsManager::GetInt("count", 0), 4);
    PlayerPrefsManagerCached::DeleteKey("count");
    EXPECT_FALSE(PlayerPrefsManager::HasKey("count"));
}

TEST_F(PrefsWrapperTest, BoolIsStoredAsOneOrZeroAndOnlyOneReadsTrue) {
    PlayerPrefsManager::SetBool("on", true);
    PlayerPrefsManager::SetBool("off", false);
    EXPECT_EQ(store.GetInt("__on", -1), 1);
    EXPECT_EQ(store.GetInt("__off", -1), 0);

    struct Case {
        std::int32_t stored;
        bool expected;
    };
    // The default passed below is true, so a false result for 2 or -1 comes from the stored number
    // and not from a fallback.
    for (auto [stored, expected] : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        store.SetInt("__b", stored);
        EXPECT_EQ(PlayerPrefsManager::GetBool("b", true), expected) << "stored " << stored;
    }
    EXPECT_TRUE(PlayerPrefsManager::GetBool("missing", true));
    EXPECT_FALSE(PlayerPrefsManager::GetBool("missing", false));
}

TEST_F(PrefsWrapperTest, CachedGetBoolKeepsItsFirstAnswerUntilSetBool) {
    // The key is not stored, so the default true is returned and also remembered. That is why the
    // next call answers true although its default is false.
    EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("k", true));
    EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("k", false));
    store.SetInt("__k", 0); // a write behind the cache's back is not seen
    EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("k", false));

    // SetBool updates both places: the store now holds 0, and the cached answer changes to false
    // despite the default true.
    PlayerPrefsManagerCached::SetBool("k", false);
    EXPECT_EQ(store.GetInt("__k", -1), 0);
    EXPECT_FALSE(PlayerPrefsManagerCached::GetBool("k", true));
}

TEST_F(PrefsWrapperTest, DoublesRoundTripExactlyAndBadTextReadsAsTheDefault) {
    // The values include the smallest positive double, 5e-324, and one near the upper end, so the
    // text form must keep full precision. The default -7.0 is not in the list, so a failed parse
    // cannot pass as a match.
    for (double value : {0.1, -2.5, 1e300, 5e-324, 123456789.123456789, 0.0}) {
        PlayerPrefsManager::SetDouble("d", value);
        EXPECT_EQ(PlayerPrefsManager::GetDouble("d", -7.0), value) << store.GetString("__d", "");
    }
    EXPECT_EQ(PlayerPrefsManager::GetDouble("missing", 3.25), 3.25);
    // The whole text has to be a number: trailing letters as in "1.5x" and a leading space as in "
    // 2" both give the default.
    for (const char* text : {"", "abc", "1.5x", " 2"}) {
        store.SetString("__d", text);
        EXPECT_EQ(PlayerPrefsManager::GetDouble("d", -7.0), -7.0) << '"' << text << '"';
    }
}

TEST_F(PrefsWrapperTest, GetDateTimeOnAFreshStoreIsTheCurrentUtcTime) {
    // The fraction is a multiple of 100 nanoseconds, so it survives the conversion to ticks and
    // back and the comparison can be exact.
    auto fixed = std::chrono::sys_days(std::chrono::year(2024) / 3 / 9) + std::chrono::hours(5) +
                 std::chrono::nanoseconds(123456700);
    engine::Network::SetUtcClock([fixed] { return std::chrono::system_clock::time_point(fixed); });
    DateTime now = PlayerPrefsManager::GetDateTime("adnmc_time");
    EXPECT_EQ(now.ToSystemClock(), fixed);
    EXPECT_EQ(now, DateTime::UtcNow());
}

TEST_F(PrefsWrapperTest, AStoredDateTimeComesBackToTheTick) {
    for (std::int64_t ticks : {DateTime::MIN_TICKS, std::int64_t{638457948051234567}, DateTime::MAX_TICKS}) {
        PlayerPrefsManager::SetDateTime("adnmc_time", DateTime::FromTicks(ticks));
        EXPECT_EQ(PlayerPrefsManager::GetDateTime("adnmc_time").ticks(), ticks);
    }
}

TEST_F(PrefsWrapperTest, ADateTimeTextThatIsNoTickCountGivesTheDefaultAndLogs) {
    // The texts cover signs, spaces, fractions and range. The run of twenty nines does not fit in
    // 64 bits, while the last text does fit but is still refused, so parsing alone is not enough
    // and the range needs its own check.
    const DateTime fallback = DateTime::FromTicks(638000000000000000);
    for (const char* text :
         {"", "abc", "12x", " 12", "+12", "1.5", "99999999999999999999", "-1", "3155378976000000000"}) {
        store.SetString("__adnmc_time_dt", text);
        // A fresh capture for each text means that every bad value must log its own message,
        // naming the full stored key.
        testing_support::LogCapture log;
        EXPECT_EQ(PlayerPrefsManager::GetDateTime("adnmc_time", fallback), fallback) << '"' << text << '"';
        EXPECT_TRUE(log.Has("__adnmc_time_dt")) << '"' << text << '"';
    }
}

TEST(DateTimeTest, ConvertsToAndFromTheSystemClock) {
    using namespace std::chrono;
    EXPECT_EQ(DateTime::FromSystemClock(system_clock::time_point{}).ticks(), DateTime::UNIX_EPOCH_TICKS);
    // A time before 1970 is negative on the system clock, and the extra microsecond shows that the
    // part below a second is kept for such times too.
    auto before1970 = sys_days(year(1601) / 1 / 1) + microseconds(1);
    EXPECT_EQ(DateTime::FromSystemClock(before1970).ToSystemClock(), before1970);
    // 2024 is a leap year, so its last day is number 366. Adding 3600 seconds to 23:00 reaches
    // midnight, which is day 1 of the next year.
    DateTime d = DateTime::FromSystemClock(sys_days(year(2024) / 12 / 31) + hours(23));
    EXPECT_EQ(d.DayOfYear(), 366);
    EXPECT_EQ(d.Date(), year(2024) / 12 / 31);
    EXPECT_EQ(d.AddSeconds(3600).DayOfYear(), 1);
}

} // namespace
