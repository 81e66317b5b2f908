// The development stats server against hostile clients over loopback: huge bodies and
// heads, slow clients, numbers that are not integers, and a request log that must not
// grow without end.
#include "engine/net/HttpClient.h"

#include "StatsServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using engine::HttpClient;
using testing_support::StatsServer;
using Clock = std::chrono::steady_clock;

int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The head of what the server answered on `fd` (or what came before it closed or
// `wait` passed).
std::string ReadAnswer(int fd, std::chrono::milliseconds wait) {
    std::string text;
    const auto end = Clock::now() + wait;
    char buf[4096];
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.find("\r\n\r\n") != std::string::npos) break;
    }
    return text;
}

// The peak resident size of a process, in bytes.
long long PeakRss(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

constexpr long long GIGABYTE = 1LL << 30;

// A client sends a head and then up to a gigabyte (a body, or one endless header) in
// 64 KB writes of the same buffer; the server must answer with a refusal without
// holding what it was sent, and stay well under 64 MB resident.
TEST(StatsServerLimitsTest, AGigabyteOfBodyOrHeadIsRefusedWithoutBeingHeld) {
    struct Case {
        const char* what;
        std::string head; // sent first; the filler follows
        char filler;
        int status;
    };
    const Case cases[] = {
        {"a body with its length",
         "POST /games/progress HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n", 'a', 413},
        {"a chunked body",
         "POST /games/progress HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n40000000\r\n", 'a',
         411},
        {"a body without a length", "POST /x HTTP/1.1\r\nHost: x\r\n\r\n", 'a', 411},
        {"a GET with a body within the limit but sent on and on",
         "GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: 65536\r\n\r\n", 'a', 200},
        {"one endless header", "GET /health HTTP/1.1\r\nHost: x\r\nX-Long: ", 'a', 431},
        {"endless header lines", "GET /health HTTP/1.1\r\nHost: x\r\n", '\n', 431},
    };
    StatsServer server;
    ASSERT_GT(server.port(), 0);
    const std::string chunk(64 * 1024, 'a');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = Connect(server.port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendAll(fd, c.head));
        std::string filler(chunk.size(), c.filler);
        if (c.filler == '\n')
            for (size_t i = 0; i + 8 <= filler.size(); i += 8)
                filler.replace(i, 8, "X-a: b\r\n");
        long long sent = 0;
        bool answered = false;
        while (sent < GIGABYTE) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) {
                answered = true;
                break;
            }
            if (!SendAll(fd, filler)) break;
            sent += static_cast<long long>(filler.size());
        }
        const std::string answer = ReadAnswer(fd, std::chrono::seconds(5));
        close(fd);
        EXPECT_TRUE(answered || !answer.empty()) << "sent " << sent;
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << answer.substr(0, 200);
        EXPECT_LT(sent, 256LL << 20) << "the server stopped taking bytes long before the gigabyte";
    }
    // Still serving, and never held what it was sent.
    EXPECT_EQ(HttpClient::GetSync(server.Url("/health")).body, "ok");
    const long long peak = PeakRss(server.pid());
    ASSERT_GT(peak, 0);
#if defined(__SANITIZE_ADDRESS__)
    constexpr long long bound = 256LL << 20; // the sanitizer's own shadow memory comes on top
#else
    constexpr long long bound = 64LL << 20;
#endif
    EXPECT_LT(peak, bound) << "peak resident size " << (peak >> 20) << " MB";
}

// A client that ignores the refusal and sends on is cut off: the server stops reading
// after a short drain and closes, so the client's sending fails well before a gigabyte.
TEST(StatsServerLimitsTest, AClientThatSendsOnAfterTheRefusalIsCutOff) {
    StatsServer server;
    ASSERT_GT(server.port(), 0);
    const int fd = Connect(server.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n"));
    // The refusal comes before any of the body is read; once it is there, the
    // connection is closed, so what the client sends on fails within what the two
    // sockets' buffers hold (a few megabytes), however busy the host is.
    EXPECT_NE(ReadAnswer(fd, std::chrono::seconds(20)).find(" 413 "), std::string::npos);
    const std::string chunk(64 * 1024, 'a');
    long long sent = 0;
    while (sent < GIGABYTE && SendAll(fd, chunk))
        sent += static_cast<long long>(chunk.size());
    close(fd);
    EXPECT_LT(sent, 64LL << 20);
    EXPECT_EQ(HttpClient::GetSync(server.Url("/health")).body, "ok");
}

// 20 clients that send their request a byte at a time do not keep /health from
// answering, and each is cut off (408) once its request has taken longer than the
// server's request timeout.
TEST(StatsServerLimitsTest, SlowClientsTimeOutAndCannotHoldTheServer) {
    StatsServer server({"--request-timeout", "2"});
    ASSERT_GT(server.port(), 0);
    constexpr int SLOW = 20;
    std::vector<int> slow;
    std::vector<Clock::time_point> began;
    for (int i = 0; i < SLOW; ++i) {
        const int fd = Connect(server.port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendAll(fd, "GET /health HTTP/1.1\r\n"));
        slow.push_back(fd);
        began.push_back(Clock::now());
    }
    std::atomic<bool> stop{false};
    std::vector<std::string> answers(SLOW);
    std::vector<double> closedAfter(SLOW, -1);
    const auto start = Clock::now();
    std::thread drip([&] {
        // A header byte every 200 ms to each, reading what comes back.
        while (!stop) {
            for (int i = 0; i < SLOW; ++i) {
                if (closedAfter[i] >= 0) continue;
                send(slow[i], "X", 1, MSG_NOSIGNAL);
                char buf[512];
                const ssize_t n = recv(slow[i], buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) answers[i].append(buf, static_cast<size_t>(n));
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    closedAfter[i] = std::chrono::duration<double>(Clock::now() - began[i]).count();
            }
            if (std::all_of(closedAfter.begin(), closedAfter.end(), [](double t) { return t >= 0; })) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (Clock::now() - start > std::chrono::seconds(8)) break;
        }
    });
    for (int i = 0; i < 5; ++i) {
        engine::HttpLimits limits;
        limits.total = std::chrono::seconds(5);
        const auto asked = Clock::now();
        auto health = HttpClient::GetSync(server.Url("/health"), {}, limits);
        const auto took = Clock::now() - asked;
        EXPECT_EQ(health.body, "ok") << health.error;
        EXPECT_LT(took, std::chrono::seconds(1)) << "the slow clients held the server";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    drip.join();
    stop = true;
    for (int i = 0; i < SLOW; ++i) {
        EXPECT_EQ(answers[i].substr(0, 12), "HTTP/1.1 408") << i << ": " << answers[i].substr(0, 80);
        EXPECT_GE(closedAfter[i], 1.5) << i << " cut off before its time";
        EXPECT_LE(closedAfter[i], 6.0) << i << " held on after its time";
        close(slow[i]);
    }
}

// "score" and "amount" are decimal integers that fit 64 bits; anything else is refused
// with 400 and never stored (nor plotted); texts must be UTF-8 without control
// characters. The edges of the range are taken.
TEST(StatsServerLimitsTest, RefusesReportsWhoseNumbersAreNotIntegers) {
    struct Case {
        std::string query;
        long status;
    };
    const Case cases[] = {
        {"score=1e400", 400},
        {"score=1.5", 400},
        {"score=nan", 400},
        {"score=inf", 400},
        {"score=-inf", 400},
        {"score=9223372036854775808", 400},
        {"score=-9223372036854775809", 400},
        {"score=", 400},
        {"score=12abc", 400},
        {"score=%2B3", 400},
        {"score=%203", 400},
        {"amount=1e3", 400},
        {"score=3&amount=0x10", 400},
        {"score=3&note=a%00b", 400},
        {"score=3&note=%FF", 400},
        {"score=3&note=%ED%A0%80", 400}, // a surrogate
        {"score=9223372036854775807", 200},
        {"score=-9223372036854775808", 200},
        {"score=0&amount=7&note=%C3%A9t%C3%A9", 200},
    };
    StatsServer server;
    ASSERT_GT(server.port(), 0);
    int player = 0, stored = 0;
    for (const auto& c : cases) {
        const std::string gaid = "p" + std::to_string(player++);
        auto r = HttpClient::GetSync(
            server.Url("/games/progress?game_id=g&gaid=" + gaid + "&" + c.query + "&is_new_record=True"));
        EXPECT_EQ(r.status, c.status) << c.query << ": " << r.body;
        if (c.status == 200) ++stored;
        auto page = HttpClient::GetSync(server.Url("/players/player?game_id=g&gaid=" + gaid));
        EXPECT_EQ(page.status, c.status == 200 ? 200 : 404) << c.query;
    }
    auto page = HttpClient::GetSync(server.Url("/players?per=100"));
    EXPECT_NE(page.body.find("(" + std::to_string(stored) + " players)"), std::string::npos);
    EXPECT_NE(page.body.find("<td>9223372036854775807</td>"), std::string::npos);
    EXPECT_NE(page.body.find("<td>-9223372036854775808</td>"), std::string::npos);
    EXPECT_EQ(page.body.find("nan"), std::string::npos);
    EXPECT_EQ(page.body.find("inf"), std::string::npos);
}

// The ring keeps the latest N requests; /requests pages through them by number, and
// says where the next page starts and how many the ring let go.
TEST(StatsServerLimitsTest, TheRequestRingKeepsTheLatestAndPages) {
    StatsServer server({"--requests-kept", "5"});
    ASSERT_GT(server.port(), 0);
    for (int i = 0; i < 12; ++i)
        HttpClient::GetSync(server.Url("/c/s?package=p&gaid=g" + std::to_string(i)));
    auto kept = server.Requests();
    ASSERT_EQ(kept.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kept[i]["seq"], 7 + i);
        EXPECT_EQ(kept[i]["query"]["gaid"], "g" + std::to_string(7 + i));
    }
    httplib::Client client("127.0.0.1", server.port());
    auto first = client.Get("/requests?from=0&limit=2");
    ASSERT_TRUE(first);
    EXPECT_EQ(nlohmann::json::parse(first->body).size(), 2u);
    EXPECT_EQ(first->get_header_value("X-Next-From"), "9");
    EXPECT_EQ(first->get_header_value("X-Dropped"), "7");
    auto last = client.Get("/requests?from=10&limit=2");
    ASSERT_TRUE(last);
    auto entries = nlohmann::json::parse(last->body);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]["seq"], 11);
    EXPECT_FALSE(last->has_header("X-Next-From"));
    HttpClient::GetSync(server.Url("/requests/clear"));
    auto cleared = client.Get("/requests");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->body, "[]");
    EXPECT_EQ(cleared->get_header_value("X-Dropped"), "0") << "cleared entries were not dropped";
}

} // namespace
