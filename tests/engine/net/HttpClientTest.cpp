/*
 * Runs the HTTP client against a real server on the loopback interface, inside the test process.
 * The server's routes cover plain answers, redirects, oversized or compressed bodies and bodies
 * that never end, while two socket helpers supply a peer that stays silent and a port that
 * refuses. Blocking requests return their result directly. Asynchronous ones finish on worker
 * threads and deliver their callbacks through the main-thread queue, so those tests must drain it.
 * Client and queue are process-wide, and the fixture shuts down the one and empties the other
 * after each test.
 */
#include "LoopbackServer.h"
#include "TestEngine.h"

#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"

#include "engine/runtime/MainThreadQueue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace {

using engine::HttpClient;
using engine::HttpResponse;
using engine::HttpTimeouts;
using namespace std::chrono_literals;

using testing_support::LoopbackRequest;
using testing_support::LoopbackSend;
using testing_support::LoopbackServer;

// Gzip of `size` zero bytes: a few kilobytes that inflate to `size`.
std::string GzipOfZeros(size_t size) {
    z_stream z{};
    // For zlib, 15 is the largest window and the added 16 asks for a gzip wrapper in place of the
    // zlib one.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // One block of 1 MiB is fed in again and again, so the full input never has to be in memory.
    std::string zeros(1 << 20, '\0'), out;
    char buffer[1 << 16];
    for (size_t done = 0; done < size; done += zeros.size()) {
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(std::min(zeros.size(), size - done));
        // Only the last block may finish the stream. For 64 MiB there are 64 rounds, and the last
        // one starts at 63 MiB, where done plus one block reaches the size. With a size of 0 no
        // round runs and the result is empty.
        int flush = done + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer means deflate may have more to give, so it is called again.
        // Space left over means it has used up this input or, in the last round, written the end
        // of the stream.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// 64 MiB of zeros, gzip-compressed; made once.
const std::string& GzipBomb() {
    // A function-local static is initialised once even when several threads arrive together, which
    // matters because both the test and the server's route handlers ask for it.
    static const std::string bomb = GzipOfZeros(64u << 20);
    return bomb;
}

// An HTTP server on 127.0.0.1 at a free port, in this process, with friendly and hostile routes.
class LocalServer : public LoopbackServer {
  public:
    // All routes are in place before Start at the end, so no request can arrive while the table is
    // still being filled. Handlers that capture this ask for the port when a request comes in, by
    // which time the server is running.
    LocalServer() {
        // Sends back what the server received, so tests can compare the headers and the target as
        // they were on the wire. If a header name is repeated, the last value stands.
        Route("/echo", [](const LoopbackRequest& req) {
            nlohmann::json headers = nlohmann::json::object();
            for (const auto& [name, value] : req.headers)
                headers[name] = value;
            return Answer(200, nlohmann::json{{"headers", headers}, {"target", req.target}}.dump(),
                          "application/json");
        });
        // The status is captured by value because the handler outlives the loop variable. A 204
        // answer must not carry a body, hence the empty one.
        for (int status : {200, 204, 404, 500, 503})
            Route("/status/" + std::to_string(status), [status](const LoopbackRequest&) {
                return Answer(status, status == 204 ? "" : "body of " + std::to_string(status));
            });
        Route("/redirect", [this](const LoopbackRequest&) { return Redirect(Url("/status/200")); });
        Route("/redirect-relative", [](const LoopbackRequest&) { return Redirect("/status/200"); });
        Route("/redirect-loop", [](const LoopbackRequest&) { return Redirect("/redirect-loop"); });
        Route("/redirect-other-host", [this](const LoopbackRequest&) {
            return Redirect("http://localhost:" + std::to_string(port()) + "/status/200");
        });
        Route("/redirect-other-port", [](const LoopbackRequest&) { return Redirect("http://127.0.0.1:1/"); });
        Route("/redirect-away", [](const LoopbackRequest&) { return Redirect("http://example.com/"); });
        Route("/huge", [](const LoopbackRequest&, const LoopbackSend& send) {
            // Declares 3 GB; sends until the client hangs up.
            if (!send("HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n")) return;
            std::string chunk(1 << 16, 'x');
            // 50000 chunks of 65536 bytes come to 3276800000, just above the declared length, so
            // the loop ends even if the client keeps reading. Normally send fails first, once the
            // client has hung up.
            for (int i = 0; i < 50000 && send(chunk); ++i) {
            }
        });
        Route("/undeclared-huge", [](const LoopbackRequest&, const LoopbackSend& send) {
            // No length: the body ends when the connection does.
            if (!send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
            std::string chunk(1 << 16, 'x');
            // With no declared length the client can notice the excess only by counting bytes as
            // they come in.
            for (int i = 0; i < 50000 && send(chunk); ++i) {
            }
        });
        Route("/gzip-bomb", [](const LoopbackRequest&) {
            return Answer(200, GzipBomb(), "application/json", {"Content-Encoding: gzip"});
        });
        Route("/trickle", [](const LoopbackRequest&, const LoopbackSend& send) {
            // A body that never ends: one byte every 20 ms, for at most 10 s.
            if (!send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")) return;
            for (int i = 0; i < 500 && send("x"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        Start();
    }
    static std::string Redirect(const std::string& to) {
        return Answer(302, "", "text/plain", {"Location: " + to});
    }
};

// A loopback socket that accepts connections into its backlog and never answers.
class SilentSocket {
  public:
    // Connecting succeeds through the backlog, so a request gets past the connect stage and then
    // hangs waiting for its answer, where a closed port would refuse it at once.
    SilentSocket() {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(_fd, 16);
        socklen_t len = sizeof addr;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
    }
    ~SilentSocket() { close(_fd); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

  private:
    int _fd = -1;
    int _port = 0;
};

// A loopback port with nothing listening on it.
int ClosedPort() {
    // Binding to port 0 makes the kernel choose a free port. The socket never listens and is
    // closed before the number is returned, so a connection to it is refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class HttpClientTest : public ::testing::Test {
  protected:
    // Shutdown comes first so that the workers are done before the queue is cleared. Callbacks
    // left in it hold references to locals of the test that has just ended.
    void TearDown() override {
        HttpClient::Shutdown();
        engine::ClearMainThreadQueue();
    }
    // Drains the main-thread queue until `done` holds (bounded, not timed).
    template <typename Pred> bool DrainUntil(Pred done) {
        // At most 2000 rounds of 5 ms, about 10 s of sleeping. The condition is checked again
        // right after the drain, so a round that fulfils it does not sleep.
        for (int i = 0; i < 2000 && !done(); ++i) {
            engine::DrainMainThreadQueue();
            if (!done()) std::this_thread::sleep_for(5ms);
        }
        return done();
    }
    LocalServer server;
};

TEST_F(HttpClientTest, SendsTheRequestHeaders) {
    HttpResponse r = HttpClient::GetSync(server.Url("/echo?package=com.zentrix.game&gaid=abc"),
                                         {{"vd", "true"}, {"X-Zentrix", "a b"}});
    ASSERT_TRUE(r.Ok()) << r.error;
    auto body = nlohmann::json::parse(r.body);
    EXPECT_EQ(body["headers"]["vd"], "true");
    EXPECT_EQ(body["headers"]["X-Zentrix"], "a b");
    EXPECT_EQ(body["target"], "/echo?package=com.zentrix.game&gaid=abc");
}

TEST_F(HttpClientTest, ReportsStatusBodyAndErrorByStatusClass) {
    struct Case {
        int status;
        bool ok;
    };
    for (auto [status, ok] :
         {Case{200, true}, Case{204, true}, Case{404, false}, Case{500, false}, Case{503, false}}) {
        HttpResponse r = HttpClient::GetSync(server.Url("/status/" + std::to_string(status)));
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.Ok(), ok) << status;
        // An error status is still a complete answer: it counts as an HTTP error and keeps its
        // status and body, unlike a transport failure, which has status 0.
        EXPECT_EQ(r.IsHttpError(), !ok) << status;
        EXPECT_EQ(r.error.empty(), ok) << status << ": " << r.error;
        if (status != 204) {
            EXPECT_EQ(r.body, "body of " + std::to_string(status));
        }
    }
}

TEST_F(HttpClientTest, FollowsRedirectsOnlyToTheSameSchemeHostAndPort) {
    for (const char* path : {"/redirect", "/redirect-relative"}) {
        HttpResponse r = HttpClient::GetSync(server.Url(path));
        EXPECT_EQ(r.status, 200) << path << ": " << r.error;
        EXPECT_EQ(r.body, "body of 200") << path;
    }
    struct Case {
        const char* path;
        const char* error;
    };
    // Taken after the two redirects that are followed, so that only the refused ones are counted
    // below.
    const int before = server.requestCount();
    for (const auto& c : {Case{"/redirect-other-host", "refused a redirect to http://localhost:"},
                          Case{"/redirect-other-port", "refused a redirect to http://127.0.0.1:1/"},
                          Case{"/redirect-away", "refused a redirect to http://example.com/"},
                          Case{"/redirect-loop", "more than 5 redirects"}}) {
        // Made anew for each case, so a message logged by an earlier one cannot satisfy the check.
        testing_support::LogCapture log;
        HttpResponse r = HttpClient::GetSync(server.Url(c.path));
        EXPECT_EQ(r.status, 0) << c.path;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.path << ": " << r.error;
        EXPECT_TRUE(log.Has(c.error)) << c.path;
    }
    // The three redirects to elsewhere cost one request each. The loop costs six: the first
    // request and the five redirects that are allowed.
    EXPECT_EQ(server.requestCount() - before, 3 + 6)
        << "nothing but the first request of each refused redirect";
}

// Plain http leaves this machine for no address; https goes anywhere.
TEST_F(HttpClientTest, PlainHttpIsAllowedOnlyToLoopbackHosts) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // An address beginning with 127. counts as loopback only if it is a real numeric one.
    // 127.0.0.1.example.com is an ordinary host name, and 1270.0.0.1 merely starts with the same
    // digits. Schemes are matched whatever their case.
    for (const auto& c :
         {Case{"http://127.0.0.1:8765/", true}, Case{"http://127.1.2.3/", true},
          Case{"http://localhost/x", true}, Case{"http://[::1]:80/", true},
          Case{"https://consent.zentrix.test/", true}, Case{"HTTPS://Example.COM/a?b", true},
          Case{"http://example.com/", false}, Case{"http://10.0.0.1/", false},
          Case{"http://127.0.0.1.example.com/", false}, Case{"http://1270.0.0.1/", false},
          Case{"ftp://127.0.0.1/", false}, Case{"file:///etc/hostname", false}, Case{"not a url", false}}) {
        // An empty string means the address is accepted; otherwise it holds the reason for the
        // refusal.
        EXPECT_EQ(engine::Url::CheckRequestAddress(c.url).empty(), c.allowed) << c.url;
    }
    const int before = server.requestCount();
    HttpResponse r = HttpClient::GetSync("http://example.com/");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("plain http is allowed only to this machine"), std::string::npos) << r.error;
    EXPECT_EQ(server.requestCount(), before);
}

// Answers too large for memory, compressed or not, or that never end, are bounded failures.
TEST_F(HttpClientTest, HostileAnswersEndInABoundedLoggedFailure) {
    // Made before the clock starts: compressing 64 MiB on the first request took longer
    // than the client's 1 s limit on a loaded host (under ThreadSanitizer).
    GzipBomb();
    struct Case {
        const char* path;
        const char* error;
    };
    // Each route reaches a limit in its own way. /huge declares too much, /undeclared-huge is
    // caught only by counting, and /gzip-bomb is small on the wire, so the limit of 262144 bytes
    // (256 KiB) has to apply to the inflated data. /trickle sends about 50 bytes per second and
    // never gets near that size, so time must end it. Its text leaves out the first letter to
    // match either capitalisation.
    for (const auto& c :
         {Case{"/huge", "larger than 262144 bytes"}, Case{"/undeclared-huge", "larger than 262144 bytes"},
          Case{"/gzip-bomb", "larger than 262144 bytes"}, Case{"/trickle", "imed out"}}) {
        testing_support::LogCapture log;
        HttpResponse r = HttpClient::GetSync(server.Url(c.path), {}, HttpTimeouts{1000ms, 1000ms});
        EXPECT_EQ(r.status, 0) << c.path;
        // What had arrived before the limit is dropped, so a caller cannot mistake part of a body
        // for a whole one.
        EXPECT_TRUE(r.body.empty()) << c.path;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.path << ": " << r.error;
        EXPECT_TRUE(log.Has("HttpClient: GET " + server.Url(c.path) + " failed")) << c.path;
    }
    // A request may allow itself more.
    engine::HttpLimits roomy;
    // 128 MiB leaves room for the 64 MiB the same answer inflates to, so the failure above came
    // from the limit and not from the data.
    roomy.maxBodyBytes = 128u << 20;
    HttpResponse r = HttpClient::GetSync(server.Url("/gzip-bomb"), {}, roomy);
    EXPECT_EQ(r.status, 200) << r.error;
    EXPECT_EQ(r.body.size(), 64u << 20);
}

TEST_F(HttpClientTest, TransportFailuresGiveStatusZeroAndAnError) {
    SilentSocket silent;
    const HttpTimeouts shortWait{200ms, 300ms};
    struct Case {
        const char* name;
        std::string url;
    };
    // Two cases fail on the network and two are turned away because of their address. Callers see
    // the same shape for all four: status 0, an error text and no body.
    for (const auto& c : {Case{"refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"},
                          Case{"no answer", silent.Url()}, Case{"bad address", "not a url"},
                          Case{"other scheme", "file:///etc/hostname"}}) {
        HttpResponse r = HttpClient::GetSync(c.url, {}, shortWait);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_TRUE(r.IsNetworkError()) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
        EXPECT_TRUE(r.body.empty()) << c.name;
    }
}

TEST_F(HttpClientTest, RefusesHeadersThatWouldInjectLines) {
    // A carriage return and line feed inside a value would end that header and let the rest pass
    // as a header of its own, so the request fails with status 0 instead of going out.
    HttpResponse r = HttpClient::GetSync(server.Url("/echo"), {{"vd", "true\r\nX-Injected: 1"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("header"), std::string::npos) << r.error;
}

TEST_F(HttpClientTest, AsyncGetCompletesOnTheMainThreadDuringADrain) {
    const auto mainThread = std::this_thread::get_id();
    std::optional<HttpResponse> got;
    std::thread::id ranOn;
    // The callback writes to locals by reference. That needs no lock, because it runs on this
    // thread during a drain, which is what the thread id recorded here confirms.
    HttpClient::Get(server.Url("/echo"), {{"vd", "false"}}, [&](const HttpResponse& r) {
        got = r;
        ranOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(DrainUntil([&] { return got.has_value(); }));
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(nlohmann::json::parse(got->body)["headers"]["vd"], "false");
    // By the time the callback has run, the request no longer counts as pending.
    EXPECT_EQ(HttpClient::PendingCount(), 0);
}

TEST_F(HttpClientTest, ManyConcurrentRequestsEachCompleteOnce) {
    constexpr int COUNT = 20;
    std::vector<int> seen(COUNT, 0);
    for (int i = 0; i < COUNT; ++i)
        HttpClient::Get(server.Url("/echo?i=" + std::to_string(i)), {}, [&seen, i](const HttpResponse& r) {
            // Each request carries its own number, and the callback counts only an answer that
            // echoes it, so answers handed to the wrong callback would leave gaps.
            if (r.status == 200 && nlohmann::json::parse(r.body)["target"] == "/echo?i=" + std::to_string(i))
                ++seen[i];
        });
    // Looks for entries of exactly 1. A callback that ran twice would make its entry 2 and the
    // count would fall short, so this catches repeats as well as losses.
    ASSERT_TRUE(DrainUntil([&] { return std::count(seen.begin(), seen.end(), 1) == COUNT; }));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), COUNT);
}

TEST_F(HttpClientTest, ShutdownAbortsTransfersInFlightAndDropsTheirCallbacks) {
    SilentSocket silent;
    bool called = false;
    // The limits of 60 s and 600 s are far longer than the test, so the silent transfers cannot
    // end by themselves before Shutdown.
    HttpClient::Get(
        silent.Url(), {}, [&](const HttpResponse&) { called = true; }, HttpTimeouts{60s, 600s});
    HttpClient::Get(
        silent.Url(), {}, [&](const HttpResponse&) { called = true; }, HttpTimeouts{60s, 600s});
    EXPECT_FALSE(HttpClient::WaitIdle(50ms)) << "the wait before leaving is bounded";
    HttpClient::Shutdown(); // must return although the server never answers
    EXPECT_EQ(HttpClient::PendingCount(), 0);
    // Drained after the shutdown to show that the callbacks were dropped, not merely left waiting
    // in the queue.
    engine::DrainMainThreadQueue();
    EXPECT_FALSE(called);

    std::optional<HttpResponse> after;
    HttpClient::Get(server.Url("/status/200"), {}, [&](const HttpResponse& r) { after = r; });
    // WaitIdle covers the transfer only; the callback still needs the drain that follows.
    EXPECT_TRUE(HttpClient::WaitIdle(10s)) << "a transfer that ends is waited for";
    ASSERT_TRUE(DrainUntil([&] { return after.has_value(); })) << "workers start again after a shutdown";
    EXPECT_EQ(after->status, 200);
}

} // namespace
