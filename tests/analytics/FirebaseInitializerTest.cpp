#include "RemoteConfigTestSupport.h"

#include "analytics/FirebaseCrashlytics.h"
#include "engine/time/Time.h"

using engine::sdk::AnalyticsStandIn;
using engine::sdk::AnalyticsStandInConfig;
using testing_support::AnalyticsFixture;
using testing_support::LogCapture;

class DependencyFailuresTest : public AnalyticsFixture, public ::testing::WithParamInterface<int> {};

TEST_P(DependencyFailuresTest, EachFailureDelaysBothSignalsByThreeSecondsAndEachIsRaisedOnce) {
    const int failures = GetParam();
    AnalyticsStandInConfig config;
    config.dependencyFailures = failures;
    AnalyticsStandIn::Instance().Configure(config);
    LogCapture log;
    auto* initializer = h->scene().CreateObject("FirebaseInitializer")->AddComponent<FirebaseInitializer>();
    auto* crashlytics = h->scene().CreateObject("FirebaseCrashlytics")->AddComponent<FirebaseCrashlytics>();
    testing_support::StartLaunchSteps();
    // Atomic because this signal arrives on the SDK's thread; the main-thread counter below can be
    // a plain int.
    std::atomic<int> sdkSignals{0};
    std::thread::id sdkThread;
    initializer->onFirebaseInitializedFirebaseThread.Subscribe([&] {
        ++sdkSignals;
        sdkThread = std::this_thread::get_id();
    });
    int mainSignals = 0;
    float readyAt = -1;
    initializer->onFirebaseInitialized.Subscribe([&] {
        ++mainSignals;
        readyAt = engine::Time::time();
    });

    // Two failures need about 6 s, so these 720 frames leave time for a signal wrongly raised
    // twice to show up.
    Frames(60 * 12);

    EXPECT_EQ(sdkSignals.load(), 1);
    EXPECT_NE(sdkThread, mainThread);
    EXPECT_EQ(mainSignals, 1);
    EXPECT_TRUE(initializer->isFirebaseInitialized());
    EXPECT_EQ(initializer->dependencyStatus(), engine::sdk::DependencyStatus::available);
    // One check per failure plus the one that succeeds.
    EXPECT_EQ(AnalyticsStandIn::Instance().checkCount(), failures + 1);
    EXPECT_EQ(log.Count("Could not resolve all Firebase dependencies: unavailableOther"), failures);
    EXPECT_EQ(log.Count("Retry in 3 seconds..."), failures);
    // Two frames before the first check, 3 s of game time before each retry.
    EXPECT_GE(readyAt, 3.0f * failures);
    EXPECT_LT(readyAt, 3.0f * failures + 0.2f);
    EXPECT_TRUE(crashlytics->isFirebaseReady());
    EXPECT_EQ(log.Count("Crashlytics Init"), 1);

    // A late subscriber is not called.
    bool late = false;
    initializer->onFirebaseInitialized.Subscribe([&] { late = true; });
    Frames(10);
    EXPECT_FALSE(late);
}

INSTANTIATE_TEST_SUITE_P(FirebaseInitializer, DependencyFailuresTest, ::testing::Values(0, 1, 2));
