// The progress sender against a loopback server that holds its answers: four reports
// are on the wire at once, never more, the rest follow as answers come, and a report
// that gets no answer is kept and sent again after a pause instead of being lost.
#include "LoopbackServer.h"
#include "TestEngine.h"
#include "analytics/GAIDGetter.h"
#include "analytics/NetworkStatsSender.h"
#include "consent/VpnCheckerController.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/gaid/GaidPluginStandIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using testing_support::HeadlessEngine;
using testing_support::LoopbackRequest;
using testing_support::LoopbackSend;
using testing_support::LoopbackServer;

constexpr const char* InFlightGaid = "3f2b8c1e-9a4d-4e6f-8b21-7c5d0e9a1b34";

class NetworkStatsSenderInFlightTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::sdk::GaidPluginStandIn::Instance().Configure({InFlightGaid, 0, 3600});
        engine::Platform::Configure({"com.zentrix.game", {}, false});
        server.Route("/games/progress", [this](const LoopbackRequest&, const LoopbackSend& send) {
            const int now = ++onTheWire;
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            ++received;
            while (hold && !stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --onTheWire;
            send(LoopbackServer::Answer(status, "ok"));
        });
        server.Start();
        VpnCheckerController::SetStatsBaseUrl(server.Url("/"));
        h = std::make_unique<HeadlessEngine>();
        sender = h->scene().CreateObject("NetworkStatsSender")->AddComponent<NetworkStatsSender>();
        GAIDGetter::instance()->SubmitGaid(InFlightGaid);
        h->Frames(1);
    }
    void TearDown() override {
        stop = true;
        h.reset();
        engine::HttpClient::Shutdown();
        server.Stop();
        engine::sdk::GaidPluginStandIn::Instance().Shutdown();
        GAIDGetter::ResetState();
        NetworkStatsSender::ResetStatics();
        GAIDGetter::ResetStatics();
        engine::Platform::Reset();
        VpnCheckerController::SetStatsBaseUrl("http://127.0.0.1:8765/");
    }
    bool Until(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            h->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    LoopbackServer server;
    std::atomic<int> onTheWire{0}, most{0}, received{0}, status{200};
    std::atomic<bool> hold{true}, stop{false};
    std::unique_ptr<HeadlessEngine> h;
    NetworkStatsSender* sender = nullptr;
};

TEST_F(NetworkStatsSenderInFlightTest, FourAreOnTheWireAtOnceAndTheRestFollowAsAnswersCome) {
    for (int coin = 1; coin <= 10; ++coin)
        sender->SubmitScore(coin, true);
    ASSERT_TRUE(Until([&] { return onTheWire == 4; }));
    // Held a while longer: no fifth one starts.
    for (int i = 0; i < 20; ++i) {
        h->Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(most.load(), 4);
    EXPECT_EQ(sender->inFlightCount(), 4);
    EXPECT_EQ(sender->waitingCount(), 6u);
    hold = false;
    ASSERT_TRUE(Until([&] { return sender->storedCount() == 0; }));
    EXPECT_EQ(received.load(), 10);
    EXPECT_EQ(most.load(), 4);
}

TEST_F(NetworkStatsSenderInFlightTest, AReportWithoutAnAnswerIsKeptAndSentAgainAfterAPause) {
    hold = false;
    status = 503;
    sender->SubmitScore(1, true);
    ASSERT_TRUE(Until([&] { return received == 1 && sender->inFlightCount() == 0; }));
    EXPECT_EQ(sender->storedCount(), 1u) << "kept";
    // The pause holds it back, even when a new report comes.
    status = 200;
    sender->SubmitScore(2, true);
    h->Frames(30);
    EXPECT_EQ(received.load(), 1);
    // After the pause (5 s, wall clock) both go.
    ASSERT_TRUE(Until([&] { return sender->storedCount() == 0; }, 15));
    EXPECT_EQ(received.load(), 3);

    // A refusal (HTTP 4xx) is not tried again.
    status = 400;
    sender->SubmitScore(3, true);
    ASSERT_TRUE(Until([&] { return received == 4 && sender->inFlightCount() == 0; }));
    EXPECT_EQ(sender->storedCount(), 0u);
}

} // namespace
