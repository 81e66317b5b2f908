#pragma once
// An httplib::Server whose connections are bounded: a request's head (request line and
// headers) has a size limit (431 past it) and, with its body, must arrive within a time
// limit from its first byte (408 after it); bodies need a Content-Length within a limit
// (411 without one, 413 past it) and are never read beyond it. The bytes go through a
// stream of this file that counts them, so nothing past a limit is ever buffered, and a
// slow client holds one worker for at most the time limit. Idle keep-alive connections
// are closed after their own timeout; a stop ends them within a tenth of a second.
#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace stats_server {

struct ConnectionLimits {
    size_t maxHeadBytes = 16 * 1024;
    size_t maxBodyBytes = 64 * 1024;
    std::chrono::milliseconds requestTimeout{3000}; // head and body, from the request's first byte
    std::chrono::milliseconds keepAliveTimeout{5000};
    std::chrono::milliseconds writeTimeout{5000};
    size_t keepAliveMax = 1000;
    int threads = 128;
};

// Why a connection was cut short; the answer written before it closes.
enum class Refusal { none, headTooLarge, timedOut, bodyTooLarge };

class LimitedStream final : public httplib::Stream {
  public:
    using Clock = std::chrono::steady_clock;

    LimitedStream(int fd, const ConnectionLimits& limits) : _fd(fd), _limits(limits) {}

    // Starts a request: its head is counted afresh and its deadline runs from now.
    void BeginRequest() {
        _inHead = true;
        _headBytes = 0;
        _bodyBytes = 0;
        _lineBytes = 0;
        _deadline = Clock::now() + _limits.requestTimeout;
    }
    Refusal refusal() const { return _refusal; }
    bool buffered() const { return _pos < _len; }

    bool is_readable() const override { return _pos < _len || WaitFor(POLLIN, Remaining()) > 0; }
    bool is_writable() const override {
        return _refusal == Refusal::none && WaitFor(POLLOUT, _limits.writeTimeout) > 0;
    }

    ssize_t read(char* ptr, size_t size) override {
        if (_refusal != Refusal::none) return -1;
        if (_pos == _len && !Fill()) return _eof ? 0 : -1;
        size_t n = std::min(size, _len - _pos);
        if (_inHead) {
            // Handed out byte by byte as httplib reads its lines; the head ends at the
            // first empty line.
            size_t i = 0;
            for (; i < n; ++i) {
                if (++_headBytes > _limits.maxHeadBytes) {
                    _refusal = Refusal::headTooLarge;
                    return -1;
                }
                const char c = _buffer[_pos + i];
                if (c == '\n') {
                    if (_lineBytes == 0) {
                        _inHead = false;
                        ++i;
                        break;
                    }
                    _lineBytes = 0;
                } else if (c != '\r') {
                    ++_lineBytes;
                }
            }
            n = i;
        } else {
            _bodyBytes += n;
            if (_bodyBytes > _limits.maxBodyBytes) {
                _refusal = Refusal::bodyTooLarge;
                return -1;
            }
        }
        std::memcpy(ptr, _buffer + _pos, n);
        _pos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        // After a refusal only the refusal's own answer goes out (WriteRaw).
        if (_refusal != Refusal::none || !is_writable()) return -1;
        return send(_fd, ptr, size, MSG_NOSIGNAL);
    }
    bool WriteRaw(const std::string& text) {
        size_t sent = 0;
        while (sent < text.size()) {
            if (WaitFor(POLLOUT, _limits.writeTimeout) <= 0) return false;
            const ssize_t n = send(_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    socket_t socket() const override { return _fd; }

  private:
    std::chrono::milliseconds Remaining() const {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::duration_cast<std::chrono::milliseconds>(_deadline - Clock::now()));
    }
    int WaitFor(short events, std::chrono::milliseconds timeout) const {
        pollfd p{_fd, events, 0};
        for (;;) {
            const int r = poll(&p, 1, static_cast<int>(timeout.count()));
            if (r < 0 && errno == EINTR) continue;
            return r;
        }
    }
    bool Fill() {
        if (WaitFor(POLLIN, Remaining()) <= 0) {
            _refusal = Refusal::timedOut;
            return false;
        }
        const ssize_t n = recv(_fd, _buffer, sizeof _buffer, 0);
        if (n <= 0) {
            _eof = n == 0;
            return false;
        }
        _pos = 0;
        _len = static_cast<size_t>(n);
        return true;
    }
    void Address(bool remote, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        auto* sa = reinterpret_cast<sockaddr*>(&addr);
        if ((remote ? getpeername(_fd, sa, &len) : getsockname(_fd, sa, &len)) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<sockaddr_in*>(&addr);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
            inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
            port = ntohs(in6->sin6_port);
        }
        ip = text;
    }

    int _fd;
    const ConnectionLimits& _limits;
    char _buffer[4096];
    size_t _pos = 0, _len = 0;
    bool _eof = false;
    bool _inHead = false;
    size_t _headBytes = 0, _bodyBytes = 0, _lineBytes = 0;
    Clock::time_point _deadline = Clock::now();
    Refusal _refusal = Refusal::none;
};

class BoundedServer : public httplib::Server {
  public:
    explicit BoundedServer(const ConnectionLimits& limits) : _limits(limits) {
        const int threads = std::max(2, limits.threads);
        new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
        set_payload_max_length(limits.maxBodyBytes);
        // An answer's head and body go out in separate writes: without this, Nagle's
        // algorithm holds the body until the client's delayed ack (40 ms on Linux).
        set_tcp_nodelay(true);
        // What the answers' Keep-Alive header says; the loop below keeps to it.
        set_keep_alive_max_count(limits.keepAliveMax);
        set_keep_alive_timeout(static_cast<time_t>((limits.keepAliveTimeout.count() + 999) / 1000));
        // A body is refused before any of it is read.
        set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            const int status = BodyRefusal(req);
            if (status == 0) return HandlerResponse::Unhandled;
            Refuse(res, status);
            return HandlerResponse::Handled;
        });
        set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
            const int status = BodyRefusal(req);
            if (status == 0) return 100;
            Refuse(res, status);
            return status;
        });
    }
    const ConnectionLimits& limits() const { return _limits; }
    // httplib listens with a backlog of 5: clients past it wait a second for their
    // connection's retry. Called after the bind.
    void WidenBacklog(int backlog) {
        if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, backlog);
    }

  private:
    struct Connection {
        bool closeAfter = false;
    };
    static Connection*& Current() {
        thread_local Connection* current = nullptr;
        return current;
    }

    // 0, or the status that refuses the request's body: 411 without a length (a
    // chunked body has none either), 413 past the limit.
    int BodyRefusal(const httplib::Request& req) const {
        if (req.has_header("Transfer-Encoding")) return 411;
        if (!req.has_header("Content-Length"))
            return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ? 411 : 0;
        const std::string text = req.get_header_value("Content-Length");
        if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
            return 400;
        return std::stoull(text) > _limits.maxBodyBytes ? 413 : 0;
    }
    void Refuse(httplib::Response& res, int status) const {
        res.status = status;
        res.set_header("Connection", "close");
        res.set_content(status == 413
                            ? "the body is larger than " + std::to_string(_limits.maxBodyBytes) + " bytes\n"
                        : status == 411 ? "a body needs a Content-Length\n"
                                        : "bad Content-Length\n",
                        "text/plain");
        if (Connection* c = Current()) c->closeAfter = true;
    }

    static std::string Answer(int status, const char* reason, const std::string& text) {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason +
               "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
               std::to_string(text.size()) + "\r\n\r\n" + text;
    }

    bool process_and_close_socket(socket_t sock) override {
        LimitedStream stream(sock, _limits);
        Connection connection;
        Current() = &connection;
        bool ret = false;
        for (size_t count = _limits.keepAliveMax; count > 0; --count) {
            if (!WaitForRequest(stream)) break;
            stream.BeginRequest();
            bool closed = false;
            ret = process_request(stream, count == 1, closed, nullptr);
            switch (stream.refusal()) {
            case Refusal::none:
                break;
            case Refusal::headTooLarge:
                stream.WriteRaw(Answer(431, "Request Header Fields Too Large",
                                       "the request head is larger than " +
                                           std::to_string(_limits.maxHeadBytes) + " bytes\n"));
                break;
            case Refusal::timedOut:
                stream.WriteRaw(Answer(408, "Request Timeout",
                                       "the request did not arrive within " +
                                           std::to_string(_limits.requestTimeout.count()) + " ms\n"));
                break;
            case Refusal::bodyTooLarge:
                stream.WriteRaw(
                    Answer(413, "Payload Too Large",
                           "the body is larger than " + std::to_string(_limits.maxBodyBytes) + " bytes\n"));
                break;
            }
            if (!ret || closed || connection.closeAfter || stream.refusal() != Refusal::none) break;
        }
        Current() = nullptr;
        LingeringClose(sock);
        return ret;
    }

    // True when the next request's first byte is there (or already buffered) before the
    // keep-alive timeout; false at its end, at the peer's close or when the server stops.
    bool WaitForRequest(const LimitedStream& stream) const {
        if (stream.buffered()) return true;
        const auto end = std::chrono::steady_clock::now() + _limits.keepAliveTimeout;
        while (svr_sock_ != INVALID_SOCKET) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{stream.socket(), POLLIN, 0};
            const int r = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
            if (r > 0) {
                char byte;
                return recv(stream.socket(), &byte, 1, MSG_PEEK) > 0;
            }
            if (r < 0 && errno != EINTR) return false;
        }
        return false;
    }

    // Closes after the answer has had its chance to arrive: what the client still sends
    // is read and dropped for a short while (half a second, a megabyte at most), so the
    // close does not reset the connection and discard the answer at the client, and a
    // client that goes on sending is cut off however fast it sends.
    void LingeringClose(socket_t sock) const {
        shutdown(sock, SHUT_WR);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        constexpr size_t DRAIN_BYTES = 1 << 20;
        size_t drained = 0;
        char sink[16384];
        while (std::chrono::steady_clock::now() < end && drained < DRAIN_BYTES) {
            pollfd p{sock, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                if (svr_sock_ == INVALID_SOCKET) break;
                continue;
            }
            const ssize_t n = recv(sock, sink, sizeof sink, 0);
            if (n <= 0) break;
            drained += static_cast<size_t>(n);
        }
        close(sock);
    }

    ConnectionLimits _limits;
};

} // namespace stats_server
