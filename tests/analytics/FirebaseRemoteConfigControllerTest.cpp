#include "RemoteConfigTestSupport.h"

#include "engine/json/Json.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <vector>

using engine::sdk::AnalyticsStandIn;
using engine::sdk::AnalyticsStandInConfig;
using engine::sdk::DependencyStatus;
using engine::sdk::FetchOutcome;
using engine::sdk::RemoteConfigStandIn;
using testing_support::AnalyticsFixture;
using testing_support::LogCapture;
using Remote = FirebaseRemoteConfigController;

namespace {

// Makes the dependency checks end in a missing status, so the fetch is never begun. It must be
// called before the launch objects start their first check.
void KeepSdkUnavailable() {
    AnalyticsStandInConfig config;
    config.finalStatus = DependencyStatus::unavailableMissing;
    AnalyticsStandIn::Instance().Configure(config);
}

} // namespace

TEST_F(AnalyticsFixture, RegisteredDefaultsAnswerReadersWhileTheSdkIsNeverReady) {
    KeepSdkUnavailable();
    // The source holds a good value on purpose: if 50 showed up below, a fetch would have run
    // without the SDK being ready.
    ServeFile(R"({"fastforward_speed": "50"})");
    LogCapture log;
    Remote* remote = StartLaunchObjects();
    remote->AddDefault("block_animation_on_hit", "true");
    // The first registration of a key wins, so this second call has to leave "true" in place.
    remote->AddDefault("block_animation_on_hit", "false");
    bool ran = false;
    remote->ExecuteWhenInited([&] { ran = true; });

    Frames(60 * 10);

    EXPECT_TRUE(Remote::GetValue<bool>("block_animation_on_hit",
                                       false)); // registered "true" beats the reader's false
    // Nothing is registered for this key, so the reader's own default answers.
    EXPECT_EQ(Remote::GetValue<int>("fastforward_speed", 100), 100);
    EXPECT_EQ(Remote::GetValue<std::string>("max_placement", ""), "");
    EXPECT_FALSE(remote->isUpdated());
    EXPECT_FALSE(ran);
    // Counts the fetches started, which tells a fetch that never began from one that merely
    // failed.
    EXPECT_EQ(RemoteConfigStandIn::Instance().fetchCount(), 0);
    // The set-up never ran, so only the reader's default was registered.
    auto defaults = remote->defaults();
    EXPECT_EQ(defaults.size(), 1u);
    EXPECT_EQ(std::get<std::string>(defaults.at("block_animation_on_hit")), "true");
    // At least three checks show that the initializer goes on retrying and does not give up after
    // the first failure.
    EXPECT_GE(AnalyticsStandIn::Instance().checkCount(), 3);
    EXPECT_TRUE(log.Has("Could not resolve all Firebase dependencies: unavailableMissing"));
}

// Fixes the order in which a finished fetch is announced: the values become readable, the matching
// actions run, then the subscribers, then the queued calls in the order they were added.
TEST_F(AnalyticsFixture, SuccessfulFetchActivatesRemoteValuesThenSignalsOnceOnTheMainThread) {
    ServeFile(R"({"fastforward_speed": "50", "block_animation_on_hit": "false", "variant": "b"})");
    LogCapture log;
    Remote* remote = StartLaunchObjects();
    std::vector<std::string> order;
    // An action runs when the remote text equals its expected text. The variant is "b" and
    // matches; fastforward_speed is "50" and not "100", so the second action stays silent.
    remote->onUpdatedAct = {{"variant", "b", [&] { order.push_back("match"); }},
                            {"fastforward_speed", "100", [&] { order.push_back("mismatch"); }}};
    remote->AddDefault("block_animation_on_hit", "true");
    remote->ExecuteWhenInited([&] { order.push_back("queued1"); });
    remote->ExecuteWhenInited([&] { order.push_back("queued2"); });
    int updates = 0;
    std::thread::id updateThread;
    int speedSeenInUpdate = -1;
    remote->onUpdated.Subscribe([&] {
        ++updates;
        updateThread = std::this_thread::get_id();
        // Reading inside the handler proves that the values are active before the signal. A signal
        // sent too early would see the default 100.
        speedSeenInUpdate = Remote::GetValue<int>("fastforward_speed", 100);
        order.push_back("onUpdated");
    });

    ASSERT_TRUE(FramesUntil([&] { return updates > 0; }));
    // Runs on after the first signal, so that a second signal or a second fetch would be counted.
    Frames(60 * 5);

    EXPECT_EQ(updates, 1);
    EXPECT_EQ(updateThread, mainThread);
    EXPECT_EQ(speedSeenInUpdate, 50);
    EXPECT_EQ(order, (std::vector<std::string>{"match", "onUpdated", "queued1", "queued2"}));
    // The remote "false" beats both the registered "true" and the reader's true.
    EXPECT_FALSE(Remote::GetValue<bool>("block_animation_on_hit", true));
    // Registered at the set-up, served from the defaults since the source lacks it.
    EXPECT_EQ(Remote::GetValue<long>(Remote::KEY_REWARDED_COUNT, 0), 2);
    auto defaults = remote->defaults();
    EXPECT_EQ(std::get<std::string>(defaults.at(Remote::KEY_SESSION_LEGTH_TO_INVOKE_BONUS)), "10");
    // Defaults keep the type they were registered with: this one is held as a bool, while the one
    // above is held as text.
    EXPECT_FALSE(std::get<bool>(defaults.at(Remote::KEY_IS_PART_OF_BONUS_EXPERIMENT)));
    EXPECT_EQ(RemoteConfigStandIn::Instance().fetchCount(), 1);
    EXPECT_EQ(log.Count("### [FirebaseRemote]: Remote data loaded and ready (last fetch time "), 1);

    // After the update there is nothing to wait for, so the call runs at once, before
    // ExecuteWhenInited returns and without a frame.
    remote->ExecuteWhenInited([&] { order.push_back("late"); });
    EXPECT_EQ(order.back(), "late");
}

// --- Every way a fetch can end ------------------------------------------------

struct FetchCase {
    const char* name;
    FetchOutcome outcome;
    std::optional<std::string> source; // nullopt: the file does not exist
    bool updated;
    // The log text after the common prefix. Lines that go on with a time are given up to that
    // point, since the time changes from run to run.
    const char* line;
};

// Runs the test below once for each way a fetch can end, each on a fresh fixture.
class FetchOutcomeTest : public AnalyticsFixture, public ::testing::WithParamInterface<FetchCase> {};

// Whatever the outcome, the fetch ends with one log line and is not started again. Only an update
// raises the signal, runs the queued call and changes the values.
TEST_P(FetchOutcomeTest, EndsAsConfiguredWithoutRetry) {
    const FetchCase& c = GetParam();
    ServeFile(c.source, c.outcome);
    LogCapture log;
    Remote* remote = StartLaunchObjects();
    int updates = 0;
    remote->onUpdated.Subscribe([&] { ++updates; });
    bool queuedRan = false;
    remote->ExecuteWhenInited([&] { queuedRan = true; });

    // Waits for the start of the fetch and not for an update, because most of the outcomes never
    // bring one.
    ASSERT_TRUE(FramesUntil([] { return RemoteConfigStandIn::Instance().fetchCount() > 0; }));
    Frames(60 * 5);

    EXPECT_EQ(remote->isUpdated(), c.updated);
    EXPECT_EQ(updates, c.updated ? 1 : 0);
    EXPECT_EQ(queuedRan, c.updated);
    // The source offers 50 in several failing cases as well, so the 100 shows that a failed fetch
    // leaves its values unused.
    EXPECT_EQ(Remote::GetValue<int>("fastforward_speed", 100), c.updated ? 50 : 100);
    EXPECT_EQ(log.Count(std::string(Remote::LOG_PREFIX) + c.line), 1);
    EXPECT_EQ(RemoteConfigStandIn::Instance().fetchCount(), 1);
}

const char* const GOOD_SOURCE = R"({"fastforward_speed": "50"})";

INSTANTIATE_TEST_SUITE_P(
    RemoteConfig, FetchOutcomeTest,
    ::testing::Values(
        FetchCase{"success", FetchOutcome::success, GOOD_SOURCE, true,
                  "Remote data loaded and ready (last fetch time "},
        FetchCase{"failure", FetchOutcome::failure, GOOD_SOURCE, false, "Fetch failed for unknown reason"},
        FetchCase{"throttled", FetchOutcome::throttled, GOOD_SOURCE, false, "Fetch throttled until "},
        FetchCase{"pending", FetchOutcome::pending, GOOD_SOURCE, false, "Latest Fetch call still pending."},
        FetchCase{"missingFile", FetchOutcome::success, std::nullopt, false,
                  "Fetch failed for unknown reason"},
        FetchCase{"notJson", FetchOutcome::success, "{\"fastforward_speed\": ", false,
                  "Fetch failed for unknown reason"},
        FetchCase{"notAnObject", FetchOutcome::success, "[\"fastforward_speed\", 50]", false,
                  "Fetch failed for unknown reason"}),
    [](const ::testing::TestParamInfo<FetchCase>& info) { return std::string(info.param.name); });

// --- Typed reads of remote texts ----------------------------------------------

struct ParseCase {
    // The text as it is served, followed by what each typed read must make of it.
    const char* text;
    int asInt;
    float asFloat;
    long asLong;
    double asDouble;
    bool asBool;
};

// A known key with unreadable text gives zero or false, and the reader's default is kept for
// unknown keys. Whoever reads a setting must therefore expect 0 from a mistyped remote value.
TEST_F(AnalyticsFixture, TypedReadsParseRemoteTextsAndYieldZeroNotTheDefault) {
    // Integers take a sign and surrounding spaces but no fraction or exponent, so "2.5" and "1e3"
    // read as 0. Out of range also gives 0 and is not clamped: 2147483648 is one above the int
    // maximum and fails as int, yet fits as long. For bool, "1", "true", "Yes" and "on" count as
    // true, while "50" does not.
    const std::vector<ParseCase> cases = {
        {"50", 50, 50.0f, 50, 50.0, false},
        {" -7 ", -7, -7.0f, -7, -7.0, false},
        {"+3", 3, 3.0f, 3, 3.0, false},
        {"1", 1, 1.0f, 1, 1.0, true},
        {"2.5", 0, 2.5f, 0, 2.5, false},
        {"2,5", 0, 2.5f, 0, 0.0, false}, // the comma counts as a decimal point for float only
        {"1,234.5", 0, 0.0f, 0, 0.0, false},
        {"1e3", 0, 1000.0f, 0, 1000.0, false},
        {".5", 0, 0.5f, 0, 0.5, false},
        {"5.", 0, 5.0f, 0, 5.0, false},
        {"2147483648", 0, 2147483648.0f, 2147483648L, 2147483648.0, false},
        {"-2147483648", INT_MIN, -2147483648.0f, -2147483648L, -2147483648.0, false},
        {"99999999999999999999", 0, 1e20f, 0, 1e20, false},
        {"abc", 0, 0.0f, 0, 0.0, false},
        {"", 0, 0.0f, 0, 0.0, false},
        {"1 2", 0, 0.0f, 0, 0.0, false},
        {"inf", 0, 0.0f, 0, 0.0, false},
        {"nan", 0, 0.0f, 0, 0.0, false},
        {"0x10", 0, 0.0f, 0, 0.0, false},
        {"1e", 0, 0.0f, 0, 0.0, false},
        {"true", 0, 0.0f, 0, 0.0, true},
        {"Yes", 0, 0.0f, 0, 0.0, true},
        {"on", 0, 0.0f, 0, 0.0, true},
        {"false", 0, 0.0f, 0, 0.0, false},
    };
    engine::Json source = engine::Json::object();
    // Each row gets its own key, k0, k1 and so on, so a single fetch serves the whole table.
    for (size_t i = 0; i < cases.size(); ++i)
        source["k" + std::to_string(i)] = cases[i].text;
    ServeFile(source.dump());
    RemoteConfigStandIn::Instance().FetchAsync(0, nullptr);
    Frames(1);
    // Fetched values become readable through activation, so without this step the reads below
    // would return their defaults.
    ASSERT_TRUE(RemoteConfigStandIn::Instance().ActivateAsync());

    for (size_t i = 0; i < cases.size(); ++i) {
        const ParseCase& c = cases[i];
        const std::string key = "k" + std::to_string(i);
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(Remote::GetValue<std::string>(key, "default"), c.text);
        // No row expects 77, so a read that wrongly returned the default would be noticed.
        EXPECT_EQ(Remote::GetValue<int>(key, 77), c.asInt);
        EXPECT_FLOAT_EQ(Remote::GetValue<float>(key, 77.0f), c.asFloat);
        EXPECT_EQ(Remote::GetValue<long>(key, 77), c.asLong);
        EXPECT_DOUBLE_EQ(Remote::GetValue<double>(key, 77.0), c.asDouble);
        // The default is the opposite of the expected value, because a bool has no spare value
        // that could reveal a returned default.
        EXPECT_EQ(Remote::GetValue<bool>(key, !c.asBool), c.asBool);
    }
    // A key the SDK does not know gives the reader's default, whatever the type.
    EXPECT_EQ(Remote::GetValue("unknown", "default"), "default");
    EXPECT_EQ(Remote::GetValue<int>("unknown", 77), 77);
    EXPECT_FLOAT_EQ(Remote::GetValue<float>("unknown", 7.5f), 7.5f);
    EXPECT_EQ(Remote::GetValue<long>("unknown", 77), 77);
    EXPECT_DOUBLE_EQ(Remote::GetValue<double>("unknown", 7.5), 7.5);
    EXPECT_TRUE(Remote::GetValue<bool>("unknown", true));
}

// --- Threads ------------------------------------------------------------------

TEST_F(AnalyticsFixture, ReadsAndDefaultsFromOtherThreadsStayConsistentWhileTheFetchCompletes) {
    // The short delay keeps the fetch open for a while, so that the threads read both before and
    // after the values change.
    ServeFile(R"({"fastforward_speed": "50"})", FetchOutcome::success, 0.02);
    Remote* remote = StartLaunchObjects();
    // Registered before the threads start, so -1, the reader's own default, must never be seen.
    remote->AddDefault("fastforward_speed", "100");

    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    // Run by two threads, one of which also registers defaults. Each thread remembers whether it
    // has seen the remote value, because the rule about going back holds within a single thread's
    // reads.
    auto reader = [&](bool addDefaults) {
        bool sawRemote = false;
        // The thread that adds defaults finishes its 200 keys even if the fetch completes first;
        // the count at the end depends on that.
        for (int i = 0; !stop.load() || (addDefaults && i < 200); ++i) {
            int v = Remote::GetValue<int>("fastforward_speed", -1);
            if (v == 50) sawRemote = true;
            // Defaults only ever give way to the remote value, never the other way.
            if (v != 50 && (v != 100 || sawRemote)) ++badReads;
            if (addDefaults && i < 200) remote->AddDefault("reader_key_" + std::to_string(i), "x");
        }
    };
    std::thread a(reader, true), b(reader, false);
    // The result is kept and asserted after the joins. Leaving the test here with the threads
    // still running would end the process, as a joinable std::thread must not be destroyed.
    bool updated = FramesUntil([&] { return remote->isUpdated(); });
    Frames(10);
    stop = true;
    a.join();
    b.join();

    ASSERT_TRUE(updated);
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(Remote::GetValue<int>("fastforward_speed", -1), 50);
    // Nothing written from the reader thread was lost against the set-up's writes.
    auto defaults = remote->defaults();
    // A key from the controller's own set-up must be there beside the readers' keys, so neither
    // writer has replaced the other's table.
    EXPECT_TRUE(defaults.contains(Remote::KEY_REWARDED_COUNT));
    int readerKeys = 0;
    for (auto& entry : defaults)
        readerKeys += entry.first.starts_with("reader_key_") ? 1 : 0;
    EXPECT_EQ(readerKeys, 200);
    // The last key must also have reached the SDK side, not just the controller's own list.
    EXPECT_EQ(RemoteConfigStandIn::Instance().GetValue("reader_key_199").StringValue(), "x");
}

// Destroys the engine at two awkward moments, during a dependency check and during a fetch, and
// then starts a new engine in the same process.
TEST_F(AnalyticsFixture, EngineTornDownWhileTheSdkIsStillWorkingLeavesNothingBehind) {
    // A dependency check that fails after the engine is gone posts its retry into the
    // next engine's queue; a fetch that completes after it touches only shared state.
    AnalyticsStandInConfig failing;
    failing.dependencyFailures = 1;
    // The check takes 50 ms of real time, so it is still open after three quick frames.
    failing.checkSeconds = 0.05;
    AnalyticsStandIn::Instance().Configure(failing);
    StartLaunchObjects();
    h->Frames(3); // the check is started, its answer not in yet
    h.reset();
    // Lets the late answer arrive while no engine exists, which is the case under test; only then
    // is the next engine made.
    engine::sdk::BackendThread::WaitIdle();
    h = std::make_unique<testing_support::HeadlessEngine>();
    // Longer than the 3 s retry delay, so a retry still alive in the new engine would have had
    // time to run.
    Frames(60 * 4);
    // Still the one check from the first engine: the initializer that would have repeated it is
    // gone.
    EXPECT_EQ(AnalyticsStandIn::Instance().checkCount(), 1);

    // Puts back the default settings, so that the second half gets past the dependency check and
    // reaches the fetch.
    AnalyticsStandIn::Instance().Configure({});
    ServeFile(GOOD_SOURCE, FetchOutcome::success, 0.05);
    StartLaunchObjects();
    for (int i = 0; i < 600 && RemoteConfigStandIn::Instance().fetchCount() == 0; ++i) {
        h->Frames(1);
        // The checks run in real time on another thread, so a short pause per frame keeps the 600
        // frames from passing before an answer comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(RemoteConfigStandIn::Instance().fetchCount(), 1); // started, still running
    h.reset();
    engine::sdk::BackendThread::WaitIdle();
    // The statics still describe the destroyed engine's objects and must be cleared before new
    // launch objects are made.
    FirebaseRemoteConfigController::ResetStatics();
    FirebaseInitializer::ResetStatics();
    h = std::make_unique<testing_support::HeadlessEngine>();
    Remote* fresh = StartLaunchObjects();
    // The fetch that finished for the old engine must not make the new controller look updated
    // before it has fetched for itself.
    EXPECT_FALSE(fresh->isUpdated());
}
