#include "LoopbackServer.h"

#include "engine/net/HttpClient.h"

#include "engine/runtime/MainThreadQueue.h"

#include <httplib.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace {

using engine::HttpClient;
using engine::HttpResponse;
using engine::HttpTimeouts;
using namespace std::chrono_literals;

// An HTTP server on 127.0.0.1 at a free port, in this process.
class LocalServer : public testing_support::LoopbackServer {
  public:
    LocalServer() {
        auto& routes = server();
        routes.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            nlohmann::json headers = nlohmann::json::object();
            for (const auto& [name, value] : req.headers)
                headers[name] = value;
            res.set_content(nlohmann::json{{"headers", headers}, {"target", req.target}}.dump(),
                            "application/json");
        });
        routes.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("body of " + std::string(req.matches[1]), "text/plain");
        });
        routes.Get("/redirect",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/status/200"); });
        Start();
    }
};

// A loopback socket that accepts connections into its backlog and never answers.
class SilentSocket {
  public:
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
    void TearDown() override {
        HttpClient::Shutdown();
        engine::ClearMainThreadQueue();
    }
    // Drains the main-thread queue until `done` holds (bounded, not timed).
    template <typename Pred> bool DrainUntil(Pred done) {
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
        EXPECT_EQ(r.IsHttpError(), !ok) << status;
        EXPECT_EQ(r.error.empty(), ok) << status << ": " << r.error;
        if (status != 204) {
            EXPECT_EQ(r.body, "body of " + std::to_string(status));
        }
    }
}

TEST_F(HttpClientTest, FollowsRedirects) {
    HttpResponse r = HttpClient::GetSync(server.Url("/redirect"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "body of 200");
}

TEST_F(HttpClientTest, TransportFailuresGiveStatusZeroAndAnError) {
    SilentSocket silent;
    const HttpTimeouts shortWait{200ms, 300ms};
    struct Case {
        const char* name;
        std::string url;
    };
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
    HttpResponse r = HttpClient::GetSync(server.Url("/echo"), {{"vd", "true\r\nX-Injected: 1"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("header"), std::string::npos) << r.error;
}

TEST_F(HttpClientTest, AsyncGetCompletesOnTheMainThreadDuringADrain) {
    const auto mainThread = std::this_thread::get_id();
    std::optional<HttpResponse> got;
    std::thread::id ranOn;
    HttpClient::Get(server.Url("/echo"), {{"vd", "false"}}, [&](const HttpResponse& r) {
        got = r;
        ranOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(DrainUntil([&] { return got.has_value(); }));
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(nlohmann::json::parse(got->body)["headers"]["vd"], "false");
    EXPECT_EQ(HttpClient::PendingCount(), 0);
}

TEST_F(HttpClientTest, ManyConcurrentRequestsEachCompleteOnce) {
    constexpr int COUNT = 20;
    std::vector<int> seen(COUNT, 0);
    for (int i = 0; i < COUNT; ++i)
        HttpClient::Get(server.Url("/echo?i=" + std::to_string(i)), {}, [&seen, i](const HttpResponse& r) {
            if (r.status == 200 && nlohmann::json::parse(r.body)["target"] == "/echo?i=" + std::to_string(i))
                ++seen[i];
        });
    ASSERT_TRUE(DrainUntil([&] { return std::count(seen.begin(), seen.end(), 1) == COUNT; }));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), COUNT);
}

TEST_F(HttpClientTest, ShutdownAbortsTransfersInFlightAndDropsTheirCallbacks) {
    SilentSocket silent;
    bool called = false;
    HttpClient::Get(
        silent.Url(), {}, [&](const HttpResponse&) { called = true; }, HttpTimeouts{60s, 600s});
    HttpClient::Get(
        silent.Url(), {}, [&](const HttpResponse&) { called = true; }, HttpTimeouts{60s, 600s});
    HttpClient::Shutdown(); // must return although the server never answers
    EXPECT_EQ(HttpClient::PendingCount(), 0);
    engine::DrainMainThreadQueue();
    EXPECT_FALSE(called);

    std::optional<HttpResponse> after;
    HttpClient::Get(server.Url("/status/200"), {}, [&](const HttpResponse& r) { after = r; });
    ASSERT_TRUE(DrainUntil([&] { return after.has_value(); })) << "workers start again after a shutdown";
    EXPECT_EQ(after->status, 200);
}

} // namespace
