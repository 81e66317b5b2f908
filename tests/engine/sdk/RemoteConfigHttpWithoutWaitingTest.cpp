// The remote-configuration stand-in reading an http source without waiting for the
// answer, as it must where the backend's jobs run on the page's one thread: the
// backend's job ends at once and the fetch ends on the main thread when the answer
// arrives, with the same outcomes as the blocking read.
#include "LoopbackServer.h"

#include "engine/net/HttpClient.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/sdk/analytics/BackendThread.h"
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace engine::sdk;

namespace {

class HeldConfigServer : public testing_support::LoopbackServer {
  public:
    HeldConfigServer() {
        using testing_support::LoopbackRequest;
        using testing_support::LoopbackSend;
        // Answers once the test lets it, or after 10 s (a read that waited for it
        // then fails the test instead of hanging it).
        Route("/held", [this](const LoopbackRequest&, const LoopbackSend& send) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!release.load() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            send(Answer(200, R"({"fastforward_speed": 50, "show_undo_button": true})", "application/json"));
        });
        Route("/broken",
              [](const LoopbackRequest&) { return Answer(200, "<html>not json</html>", "text/html"); });
        Route("/list", [](const LoopbackRequest&) { return Answer(200, "[1, 2]", "application/json"); });
        Route("/missing", [](const LoopbackRequest&) { return Answer(404, ""); });
        Route("/huge", [](const LoopbackRequest&) {
            return Answer(200,
                          "{\"a\": \"" + std::string(engine::HttpLimits::DEFAULT_MAX_BODY_BYTES, 'x') + "\"}",
                          "application/json");
        });
        Start();
    }
    ~HeldConfigServer() { release = true; }
    std::atomic<bool> release{false};
};

struct Ending {
    int calls = 0;
    AsyncOutcome outcome = AsyncOutcome::canceled;
    bool onBackend = false;
};

class RemoteConfigHttpWithoutWaitingTest : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        engine::HttpClient::Reopen();
        Reset();
    }
    static void Reset() {
        BackendThread::Shutdown();
        engine::HttpClient::Shutdown();
        engine::ClearMainThreadQueue();
        RemoteConfigStandIn::Instance().Reset();
    }
    static RemoteConfigStandIn& sdk() { return RemoteConfigStandIn::Instance(); }

    // Starts a fetch of `url` and returns once the backend's job has ended.
    static void Start(const std::string& url, Ending& ending) {
        RemoteConfigStandInConfig config;
        config.source = url;
        config.httpWithoutWaiting = true;
        sdk().Configure(config);
        sdk().FetchAsync(0, [&ending](AsyncOutcome o) {
            ++ending.calls;
            ending.outcome = o;
            ending.onBackend = BackendThread::IsCurrent();
        });
        BackendThread::WaitIdle();
    }
    // Runs the main thread's queue until the fetch ends (a guard against a hang, not a
    // time bound on the fetch), then once more so a second completion would show.
    static void RunUntilEnded(Ending& ending) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ending.calls == 0 && std::chrono::steady_clock::now() < giveUp) {
            engine::DrainMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine::HttpClient::WaitIdle(std::chrono::seconds(5));
        engine::DrainMainThreadQueue();
    }
};

} // namespace

TEST_F(RemoteConfigHttpWithoutWaitingTest, TheBackendDoesNotWaitAndTheValuesArriveOnTheMainThread) {
    HeldConfigServer server;
    sdk().SetDefaults({{"fastforward_speed", std::string("100")}});
    Ending ending;
    Start(server.Url("/held"), ending);
    // The server still holds its answer: the backend's job ended without it.
    EXPECT_EQ(ending.calls, 0);
    EXPECT_EQ(sdk().Info().lastFetchStatus, LastFetchStatus::pending); // no fetch has ended yet
    EXPECT_FALSE(sdk().ActivateAsync());
    server.release = true;
    RunUntilEnded(ending);
    EXPECT_EQ(ending.calls, 1);
    EXPECT_EQ(ending.outcome, AsyncOutcome::completed);
    EXPECT_FALSE(ending.onBackend);
    EXPECT_EQ(sdk().Info().lastFetchStatus, LastFetchStatus::success);
    // The values wait for activation, as a blocking read's do.
    EXPECT_EQ(sdk().GetValue("fastforward_speed").StringValue(), "100");
    EXPECT_TRUE(sdk().ActivateAsync());
    EXPECT_EQ(sdk().GetValue("fastforward_speed").StringValue(), "50");
    EXPECT_EQ(sdk().GetValue("fastforward_speed").source(), ValueSource::remoteValue);
    EXPECT_TRUE(sdk().GetValue("show_undo_button").BooleanValue());
}

TEST_F(RemoteConfigHttpWithoutWaitingTest, BadAnswersAreFailedFetchesAndKeepTheLastValues) {
    HeldConfigServer server;
    server.release = true;
    Ending first;
    Start(server.Url("/held"), first);
    RunUntilEnded(first);
    ASSERT_EQ(first.outcome, AsyncOutcome::completed);
    ASSERT_TRUE(sdk().ActivateAsync());
    const std::string paths[] = {"/broken", "/list", "/missing", "/huge"};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        Ending ending;
        Start(server.Url(path), ending);
        RunUntilEnded(ending);
        EXPECT_EQ(ending.calls, 1);
        EXPECT_EQ(ending.outcome, AsyncOutcome::faulted);
        EXPECT_EQ(sdk().Info().lastFetchStatus, LastFetchStatus::failure);
        EXPECT_EQ(sdk().Info().lastFetchFailureReason, FetchFailureReason::error);
        EXPECT_FALSE(sdk().ActivateAsync());
        EXPECT_EQ(sdk().GetValue("fastforward_speed").StringValue(), "50");
    }
    Ending refused;
    Start("http://127.0.0.1:1/config", refused);
    RunUntilEnded(refused);
    EXPECT_EQ(refused.calls, 1);
    EXPECT_EQ(refused.outcome, AsyncOutcome::faulted);
}

TEST_F(RemoteConfigHttpWithoutWaitingTest, ClosingTheClientCancelsAFetchInFlight) {
    HeldConfigServer server;
    Ending ending;
    Start(server.Url("/held"), ending);
    ASSERT_EQ(ending.calls, 0);
    engine::HttpClient::CloseAll();
    RunUntilEnded(ending);
    EXPECT_EQ(ending.calls, 1);
    EXPECT_EQ(ending.outcome, AsyncOutcome::canceled);
    EXPECT_FALSE(sdk().ActivateAsync());
}
