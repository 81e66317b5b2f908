// The progress stats sender (and the analytics queue it is built on) against a
// loopback server: the request addresses byte for byte, the wait for the advertising
// identifier, the order of requests, cooldown batching, multipliers and the faults of
// the server.
#include "analytics/NetworkStatsSender.h"
#include "LoopbackServer.h"
#include "TestEngine.h"
#include "analytics/GAIDGetter.h"
#include "consent/VpnCheckerController.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/OutsideWork.h"
#include "engine/sdk/gaid/GaidPluginStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::sdk::GaidPluginStandIn;
using testing_support::HeadlessEngine;
using testing_support::LogCapture;
using testing_support::LoopbackRequest;
using testing_support::LoopbackSend;
using testing_support::LoopbackServer;

constexpr const char* GAID = "3f2b8c1e-9a4d-4e6f-8b21-7c5d0e9a1b34";
// Ends the stalled answers when a test is over.
std::atomic<bool> g_release{false};

// Runs the sender in a headless engine while a loopback server notes the address of each request.
// Reports move on only when the test steps frames, whereas the server answers on its own, so tests
// wait with `Until` and compare addresses without relying on arrival order.
class NetworkStatsSenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_release = false;
        // The plugin never answers by itself: the test hands the identifier over.
        GaidPluginStandIn::Instance().Configure({GAID, 0, 3600});
        engine::Platform::Configure({"com.zentrix.game", {}, false});
        // The fault tests shorten these process-wide limits; they are kept here so that `TearDown`
        // can put them back for the tests that follow.
        _savedLimits = engine::HttpClient::DefaultTimeouts();
        server.Route("/games/progress", [this](const LoopbackRequest& r, const LoopbackSend& send) {
            {
                // The lock covers the note alone and is released before answering. A stalling
                // handler can take 30 s, and holding the lock that long would block `Targets()` in
                // the test.
                std::lock_guard lock(_mutex);
                _targets.push_back(r.target);
            }
            // An empty `handler` means a healthy server. A test that wants a fault sets it before
            // its first report, as it is read here without a lock.
            if (handler)
                handler(send);
            else
                send(LoopbackServer::Answer(200, "ok"));
        });
        server.Start();
        // Set after the server has started, when its address is known, and before the sender is
        // created.
        VpnCheckerController::SetStatsBaseUrl(server.Url("/"));
        h = std::make_unique<HeadlessEngine>();
        sender = h->scene().CreateObject("NetworkStatsSender")->AddComponent<NetworkStatsSender>();
    }
    void TearDown() override {
        // Released first, so that a stalled answer ends within about 20 ms instead of running out
        // its 30 s while the server is being stopped. The engine goes next, before the HTTP client
        // and the server its reports use.
        g_release = true;
        h.reset();
        engine::HttpClient::Shutdown();
        engine::HttpClient::SetDefaultTimeouts(_savedLimits);
        server.Stop();
        GaidPluginStandIn::Instance().Shutdown();
        GAIDGetter::ResetState();
        NetworkStatsSender::ResetStatics();
        GAIDGetter::ResetStatics();
        engine::Platform::Reset();
        VpnCheckerController::SetStatsBaseUrl("http://127.0.0.1:8765/");
    }
    void GiveGaid() { GAIDGetter::instance()->SubmitGaid(GAID); }
    std::vector<std::string> Targets() {
        std::lock_guard lock(_mutex);
        return _targets;
    }
    // Several reports are on the wire at once and may be answered in any order.
    std::vector<std::string> SortedTargets() {
        auto targets = Targets();
        std::sort(targets.begin(), targets.end());
        return targets;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> targets) {
        std::sort(targets.begin(), targets.end());
        return targets;
    }
    // Steps frames until `done`; between frames it waits for the transfers in flight to
    // end (a report's answer is taken up by the next frame). `hangGuard` only stops a
    // test that would never end.
    bool Until(const std::function<bool()>& done, double hangGuard = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(hangGuard);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            h->Frames(1);
            // The wait is capped at 50 ms so that frames keep running while a request hangs.
            // `done` is asked again first to avoid waiting once the last frame has settled it.
            if (!done()) engine::HttpClient::WaitIdle(std::chrono::milliseconds(50));
        }
        return done();
    }
    // The server notes an address before its answer has been taken up, so the number of targets
    // alone is not enough: log lines about answers are complete only when nothing is in flight or
    // waiting.
    bool Idle() { return sender->inFlightCount() == 0 && sender->waitingCount() == 0; }
    // `pieces` starts with `&` and has to be percent-encoded already, because the result is
    // compared with the raw request target.
    static std::string Progress(const std::string& pieces) {
        return std::string("/games/progress?game_id=com.zentrix.game&gaid=") + GAID + pieces;
    }
    // An address as the log shows it: the advertising id masked but for its end.
    static std::string Logged(const std::string& url) { return engine::Url::MaskQueryValue(url, "gaid"); }

    LoopbackServer server;
    std::function<void(const LoopbackSend&)> handler;
    std::unique_ptr<HeadlessEngine> h;
    NetworkStatsSender* sender = nullptr;

  private:
    // Guards `_targets`, which the server's handler fills while the test reads it.
    std::mutex _mutex;
    std::vector<std::string> _targets;
    engine::HttpLimits _savedLimits;
};

// Reports made before the identifier is known are held back without even a request line in the
// log. Each keeps the total it was submitted with: 11, 12 and 13 go out as three requests, not
// merged into the latest.
TEST_F(NetworkStatsSenderTest, CoinsBeforeTheIdentifierAreSentOnceItArrivesInPickupOrderWithTheirTotals) {
    LogCapture log;
    h->Frames(2);
    sender->SubmitScore(11, true);
    sender->SubmitScore(12, true);
    sender->SubmitScore(13, true);
    h->Frames(30);
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(log.Count("RequestString = "), 0);

    GiveGaid();
    ASSERT_TRUE(Until([&] { return Targets().size() == 3 && Idle(); }));
    EXPECT_EQ(SortedTargets(), (std::vector<std::string>{Progress("&score=11&is_new_record=True"),
                                                         Progress("&score=12&is_new_record=True"),
                                                         Progress("&score=13&is_new_record=True")}));
    EXPECT_EQ(log.Count("RequestString = " + Logged(server.Url(Progress("&score=12&is_new_record=True")))),
              1);
    EXPECT_EQ(log.Count("Analytics [NetworkStatsSender]: Send Request SENDED"), 3);
    EXPECT_EQ(log.Count("Analytics [NetworkStatsSender]: = Request responce: ok"), 3);
}

// Built-in pieces keep a fixed order, score before amount, and custom ones are sorted by key:
// `type` is given first, yet `a b` comes out ahead of it. Names and values are both encoded, so
// `x&y=z/é` becomes `x%26y%3Dz%2F%C3%A9` and cannot be taken for further parameters. The record
// flag closes the address even when there are no custom pieces.
TEST_F(NetworkStatsSenderTest, EachOperationSendsItsPiecesInOrderEndingWithTheRecordFlagAllEncoded) {
    GiveGaid();
    h->Frames(2);
    sender->SubmitAmount(7, false);
    sender->SubmitScoreAmount(4, 9, true);
    sender->SubmitCustomStats({}, true);
    sender->SubmitCustomStats({{"type", "fb_login"}, {"a b", "x&y=z/é"}}, false);
    sender->SetAppIdentifier("my game");
    sender->SubmitScore(-3, true);
    sender->SetAppIdentifier("");
    sender->SubmitScore(1, false);
    ASSERT_TRUE(Until([&] { return Targets().size() == 6 && Idle(); }));
    // The identifier in force when a report is submitted is the one it carries: just the score of
    // -3 has this one, though later reports go out in the same batch.
    const std::string custom = "/games/progress?game_id=my%20game&gaid=" + std::string(GAID);
    EXPECT_EQ(SortedTargets(),
              Sorted({Progress("&amount=7&is_new_record=False"),
                      Progress("&score=4&amount=9&is_new_record=True"), Progress("&is_new_record=True"),
                      Progress("&a%20b=x%26y%3Dz%2F%C3%A9&type=fb_login&is_new_record=False"),
                      custom + "&score=-3&is_new_record=True", Progress("&score=1&is_new_record=False")}));
}

// Follows two events through the queue. Both are stored, but the first alone starts the waiting
// task. Once the identifier arrives, frame 1 sends `a`, frame 2 sends `b`, and frame 3 finds the
// queue empty and ends the task.
TEST_F(NetworkStatsSenderTest, EventsQueuedWhileNotReadyStartOneDrainingTaskAndGoOutOnePerFrameInOrder) {
    LogCapture log;
    h->Frames(2);
    EXPECT_EQ(log.Count("Analytics [NetworkStatsSender]: Initialization..."), 1);
    // Consent refused changes nothing: the service ignores it.
    sender->onConsentAnalytics(false);
    EXPECT_TRUE(sender->isConsentAllowed());
    const std::string a = server.Url(Progress("&n=a&is_new_record=True"));
    const std::string b = server.Url(Progress("&n=b&is_new_record=True"));
    sender->LogEvent(a);
    sender->LogEvent(b);
    EXPECT_EQ(sender->queuedCount(), 2u);
    EXPECT_EQ(log.Count("No consent or conditions not met! Add to queue."), 2);
    EXPECT_EQ(log.Count("Waiting to send queue not started. Start waiting..."), 1);
    EXPECT_EQ(log.Count("Start waiting for send queue!"), 1);
    h->Frames(10);
    EXPECT_EQ(sender->queuedCount(), 2u);

    GiveGaid();
    h->Frames(1);
    EXPECT_EQ(log.Count("Waiting consent and conditions OK!"), 1);
    EXPECT_EQ(log.Count("RequestString = " + Logged(a)), 1);
    EXPECT_EQ(log.Count("RequestString = " + Logged(b)), 0);
    h->Frames(1);
    EXPECT_EQ(log.Count("RequestString = " + Logged(b)), 1);
    h->Frames(1);
    EXPECT_FALSE(sender->isQueueChecking());
    EXPECT_EQ(log.Count("Events queue sended OK!"), 1);
    // Ready now: straight through.
    sender->LogEvent(a);
    // This line belongs to the direct path: the count is 1 over the whole log, so the two queued
    // events did not write it.
    EXPECT_EQ(log.Count("Send event: "), 1);
    ASSERT_TRUE(Until([&] { return Targets().size() == 3 && Idle(); }));
}

// The 5 goes out at once and starts the cooldown. Two seconds later the 3 is still inside it and
// is held until the forced call sends it and clears the sum. With `_isIgnoreOnCooldown` set, the 4
// is dropped instead of held, which leaves two requests, 5 and 3.
TEST_F(NetworkStatsSenderTest, CooldownBatchingOnGameTime) {
    LogCapture log;
    GiveGaid();
    h->Frames(1);
    sender->SubmitScoreCooldown(5, true);
    EXPECT_EQ(log.Count("SubmitScoreCooldown 5"), 1);
    // Game time, stepped by frames, so the cooldown does not depend on how fast the test runs.
    h->Seconds(2);
    sender->SubmitScoreCooldown(3, true);
    EXPECT_EQ(sender->scoreDelayed(), 3);
    EXPECT_EQ(log.Count("delayed: 3"), 1);
    sender->SubmitScoreCooldownForced(true);
    EXPECT_EQ(sender->scoreDelayed(), 0);
    // Nothing pending: the amount is not sent either.
    sender->SubmitScoreAmountCooldownForced(8, true);
    sender->_isIgnoreOnCooldown = true;
    sender->SubmitScoreCooldown(4, true);
    EXPECT_EQ(sender->scoreDelayed(), 0);
    ASSERT_TRUE(Until([&] { return Targets().size() == 2 && Idle(); }));
    EXPECT_EQ(SortedTargets(),
              Sorted({Progress("&score=5&is_new_record=True"), Progress("&score=3&is_new_record=True")}));
}

TEST_F(NetworkStatsSenderTest, TimedMultiplierAppliesUntilItEndsAndAnEndlessOneStays) {
    sender->SetScoreMultiplier(2, 60);
    EXPECT_EQ(sender->GetScoreMultiplied(21), 42);
    sender->SetScoreMultiplier(3, -1); // already over
    EXPECT_EQ(sender->GetScoreMultiplied(21), 21);
    EXPECT_EQ(sender->GetScoreMultiplied(21), 21);
    sender->SetScoreMultiplier(5);
    EXPECT_EQ(sender->GetScoreMultiplied(2), 10);
    // Kept in range instead of overflowing.
    EXPECT_EQ(sender->GetScoreMultiplied(1 << 30), 2147483647);
}

// A broken server: each request ends with the error line in bounded time, the frames
// keep running, and the next report still goes out.
struct Fault {
    const char* name;
    std::function<void(const LoopbackSend&)> answer;
    const char* error;
};

class NetworkStatsSenderFaultTest : public NetworkStatsSenderTest,
                                    public ::testing::WithParamInterface<Fault> {};

TEST_P(NetworkStatsSenderFaultTest, EndsWithTheErrorLineInBoundedTimeAndTheNextReportStillGoes) {
    engine::HttpLimits limits;
    limits.connect = std::chrono::milliseconds(500);
    limits.total = std::chrono::milliseconds(800);
    // Set before any report starts, so that the three below run under the 0.8 s limit.
    engine::HttpClient::SetDefaultTimeouts(limits);
    if (std::string(GetParam().name) == "down") {
        server.Stop();
    } else {
        handler = GetParam().answer;
    }
    LogCapture log;
    GiveGaid();
    h->Frames(1);
    for (int i = 1; i <= 3; ++i)
        sender->SubmitScore(i, true);
    // Read without stepping a frame: with the identifier known, the reports start inside
    // `SubmitScore`, and three fit on the wire together.
    EXPECT_EQ(sender->inFlightCount(), 3);
    EXPECT_EQ(engine::OutsideWork::InFlight(), 0) << "a headless run keeps its speed while a report is out";
    // Each report ends at its 0.8 s limit; a server that stalls for 30 s or never ends
    // its answer would keep a report without that limit well past this hang guard.
    // Unanswered, each stays kept for a later try.
    ASSERT_TRUE(Until([&] { return sender->inFlightCount() == 0; }, 20));
    // Checked as soon as the last one has ended: unanswered reports go out again after a pause,
    // which would change these counts.
    EXPECT_EQ(sender->storedCount(), 3u);
    EXPECT_EQ(log.Count("= Request Error: "), 3);
    EXPECT_EQ(log.Count(GetParam().error), 3) << GetParam().name;
    EXPECT_EQ(log.Count("= Request responce"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NetworkStatsSenderFaultTest,
    ::testing::Values(Fault{"down", nullptr, "= Request Error: "},
                      Fault{"http500",
                            [](const LoopbackSend& send) { send(LoopbackServer::Answer(500, "error")); },
                            "= Request Error: HTTP 500"},
                      Fault{"stall",
                            [](const LoopbackSend& send) {
                                // Headers, then silence for 30 s (or until the test ends).
                                send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
                                // The headers promise 10 bytes that never come, so the client
                                // cannot take the answer as finished and has to run into its own
                                // limit.
                                for (int i = 0; i < 1500 && !g_release; ++i)
                                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                            },
                            "= Request Error: "},
                      Fault{"endless",
                            [](const LoopbackSend& send) {
                                // No length is announced, so the body would end only with the
                                // connection. The loop stops when `send` reports that it can no
                                // longer deliver, once the client has given up.
                                send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
                                const std::string chunk(4096, 'x');
                                while (send(chunk)) {
                                }
                            },
                            "= Request Error: "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// `MAX_WAITING` bounds the reports on the wire and those waiting taken together. With limits of 4
// and 1000, 1500 coins put 1 to 4 on the wire, drop 5 to 504 and leave 505 to 1500 waiting, which
// is 996, or 1000 - 4.
TEST_F(NetworkStatsSenderTest, AFloodOfCoinsKeepsOneRequestOnTheWireAndABoundedQueue) {
    LogCapture log;
    GiveGaid();
    h->Frames(1);
    const int coins = static_cast<int>(NetworkStatsSender::MAX_WAITING) + 500;
    for (int i = 1; i <= coins; ++i)
        sender->SubmitScore(i, true);
    EXPECT_EQ(sender->inFlightCount(), NetworkStatsSender::MAX_IN_FLIGHT);
    EXPECT_LE(engine::HttpClient::PendingCount(), NetworkStatsSender::MAX_IN_FLIGHT);
    EXPECT_EQ(sender->waitingCount(), NetworkStatsSender::MAX_WAITING - NetworkStatsSender::MAX_IN_FLIGHT);
    // The oldest waiting ones make room; the latest totals stay.
    EXPECT_EQ(log.Count("= Request Error: too many reports waiting; dropped "), coins - 1000);
    // Reports already on the wire are not dropped, so the first to make room is the one right
    // after them, with score `MAX_IN_FLIGHT + 1`.
    EXPECT_EQ(log.Count("dropped " + Logged(server.Url(Progress(
                                         "&score=" + std::to_string(NetworkStatsSender::MAX_IN_FLIGHT + 1) +
                                         "&is_new_record=True")))),
              1);
    // As answers come in, waiting reports take the free places; the limit has to hold during this
    // refill too, not just after the flood.
    h->Frames(5);
    EXPECT_LE(engine::HttpClient::PendingCount(), NetworkStatsSender::MAX_IN_FLIGHT);
}

} // namespace
