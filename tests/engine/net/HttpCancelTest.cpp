// Ending transfers early: a cancel or CloseAll ends a transfer stuck on a silent
// server at once, blocking and asynchronous ones alike, and CloseAll refuses later
// transfers until Reopen.
#include "LoopbackServer.h"
#include "engine/net/HttpClient.h"
#include "engine/runtime/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace {

using engine::HttpCancel;
using engine::HttpClient;
using engine::HttpLimits;
using engine::HttpResponse;

// Accepts connections (the kernel does) and never says a word.
class Silent {
  public:
    // Port 0 lets the kernel pick a free port, and getsockname reads back which one it was. There
    // is no accept call: connections complete in the listen backlog, so a client connects and then
    // waits for an answer that never comes.
    Silent() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(_fd, 16);
        socklen_t len = sizeof addr;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
    }
    ~Silent() { ::close(_fd); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

  private:
    int _fd = -1;
    int _port = 0;
};

// Both limits lie far above the 10 s the tests allow for an ending, so a transfer that ends in
// time was ended by the cancel and not by its own timeout.
HttpLimits Patient() {
    HttpLimits limits;
    limits.connect = std::chrono::seconds(120);
    limits.total = std::chrono::seconds(120);
    return limits;
}

class HttpCancelTest : public ::testing::Test {
  protected:
    // CloseAll leaves the client closed for the whole process, so it is reopened here even if a
    // test stopped halfway. The queue is cleared last, after the transfers have ended, because
    // waiting callbacks may refer to locals of the finished test.
    void TearDown() override {
        HttpClient::Reopen();
        HttpClient::Shutdown();
        engine::ClearMainThreadQueue();
    }
    Silent silent;
};

TEST_F(HttpCancelTest, ABlockingTransferOnASilentServerEndsWhenCancelledOrClosed) {
    for (bool closeAll : {false, true}) {
        SCOPED_TRACE(closeAll ? "CloseAll" : "its cancel");
        // Declared before the future, so it is destroyed after it. The future from std::async
        // waits in its destructor for the transfer, which still uses this object through a plain
        // pointer.
        HttpCancel cancel;
        auto transfer = std::async(std::launch::async,
                                   [&] { return HttpClient::GetSync(silent.Url(), {}, Patient(), &cancel); });
        // A timeout is the wanted result: the transfer must still be under way, or the cancel
        // below would prove nothing.
        EXPECT_EQ(transfer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
            << "it waits";
        if (closeAll)
            HttpClient::CloseAll();
        else
            cancel.Cancel();
        ASSERT_EQ(transfer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const HttpResponse r = transfer.get();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.error, HttpClient::CANCELLED);
        HttpClient::Reopen();
    }
}

TEST_F(HttpCancelTest, AnAsyncTransferCancelledGetsItsCallbackWithTheCancelAndOthersGoOn) {
    testing_support::LoopbackServer server;
    server.Route("/ok", [](const testing_support::LoopbackRequest&) {
        return testing_support::LoopbackServer::Answer(200, "fine");
    });
    server.Start();
    std::optional<HttpResponse> cancelled, other;
    auto polled = HttpClient::GetPolled(silent.Url(), {}, 1024);
    // Shared ownership, unlike the blocking call's plain pointer, since an asynchronous transfer
    // can outlast the scope that started it.
    auto token = std::make_shared<HttpCancel>();
    HttpClient::Get(
        silent.Url(), {}, [&](const HttpResponse& r) { cancelled = r; }, Patient(), token);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    token->Cancel();
    polled->Cancel();
    // Started after both cancels, to show that they end only their own transfers and leave the
    // client usable.
    HttpClient::Get(server.Url("/ok"), {}, [&](const HttpResponse& r) { other = r; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Callbacks run only while this thread drains the queue, so waiting without draining would
    // never see them. The loop gives up after 10 s and the assertion below reports it.
    while (!(cancelled && other && polled->done) && std::chrono::steady_clock::now() < end) {
        engine::DrainMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(cancelled && other && polled->done);
    EXPECT_EQ(cancelled->error, HttpClient::CANCELLED);
    EXPECT_EQ(polled->response.error, HttpClient::CANCELLED);
    EXPECT_EQ(other->status, 200);
    EXPECT_EQ(other->body, "fine");
}

TEST_F(HttpCancelTest, WhileClosedEveryNewTransferFailsAtOnceUntilReopened) {
    testing_support::LoopbackServer server;
    server.Route("/ok", [](const testing_support::LoopbackRequest&) {
        return testing_support::LoopbackServer::Answer(200, "fine");
    });
    server.Start();
    HttpClient::CloseAll();
    EXPECT_TRUE(HttpClient::IsClosed());
    EXPECT_EQ(HttpClient::GetSync(server.Url("/ok")).error, HttpClient::CANCELLED);
    // The transfer was refused before anything reached the server, although the server was ready
    // to answer.
    EXPECT_EQ(server.requestCount(), 0);
    HttpClient::Reopen();
    EXPECT_EQ(HttpClient::GetSync(server.Url("/ok")).status, 200);
}

} // namespace
