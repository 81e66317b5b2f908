#pragma once
// An in-process HTTP/1.1 server on 127.0.0.1 at a free port, on plain sockets and
// std::thread, so ThreadSanitizer sees every access (a prebuilt server library is
// not instrumented and reads as races). Each connection gets one request and one
// answer, then closes. A route answers with a whole response, or streams it through
// `send` for hostile answers (endless bodies, huge ones). The destructor stops
// accepting, cuts open connections and joins every thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

struct LoopbackRequest {
    std::string method;
    std::string target;                         // path and query, as sent
    std::string path;                           // target without the query
    std::map<std::string, std::string> headers; // as sent (names keep their case)
};

// Writes bytes to the client; false once the client is gone or the server stops.
using LoopbackSend = std::function<bool(std::string_view)>;
using LoopbackHandler = std::function<void(const LoopbackRequest&, const LoopbackSend&)>;

class LoopbackServer {
  public:
    // A whole answer: status line, Content-Type, Content-Length, `extraHeaders` (each
    // "Name: value"), the body.
    static std::string Answer(int status, std::string_view body, std::string_view contentType = "text/plain",
                              const std::vector<std::string>& extraHeaders = {}) {
        std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
        out += "Content-Type: " + std::string(contentType) + "\r\n";
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        for (const auto& h : extraHeaders)
            out += h + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += body;
        return out;
    }

    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() { Stop(); }

    // Routes by path (the query is ignored); an unknown path answers 404.
    void Route(const std::string& path, LoopbackHandler handler) { _routes[path] = std::move(handler); }
    void Route(const std::string& path, std::function<std::string(const LoopbackRequest&)> answer) {
        _routes[path] = [answer = std::move(answer)](const LoopbackRequest& r, const LoopbackSend& send) {
            send(answer(r));
        };
    }

    void Start() {
        _listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(_listen, 64);
        socklen_t len = sizeof addr;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        _acceptor = std::thread([this] { AcceptLoop(); });
    }

    void Stop() {
        if (!_acceptor.joinable()) return;
        _stopping = true;
        _acceptor.join();
        {
            std::lock_guard lock(_mutex);
            for (int fd : _open)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& t : _connections)
            t.join();
        _connections.clear();
        ::close(_listen);
    }

    int port() const { return _port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Requests answered so far.
    int requestCount() const { return _requests.load(); }

  private:
    static const char* Reason(int status) {
        switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
        }
    }

    void AcceptLoop() {
        while (!_stopping) {
            pollfd p{_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            {
                std::lock_guard lock(_mutex);
                _open.push_back(fd);
            }
            _connections.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !_stopping) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
        LoopbackRequest request;
        size_t lineEnd = head.find("\r\n");
        if (lineEnd != std::string::npos) {
            std::string line = head.substr(0, lineEnd);
            size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
            if (sp1 != std::string::npos && sp2 > sp1) {
                request.method = line.substr(0, sp1);
                request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
                request.path = request.target.substr(0, request.target.find('?'));
            }
            size_t pos = lineEnd + 2;
            while (true) {
                size_t end = head.find("\r\n", pos);
                if (end == std::string::npos || end == pos) break;
                std::string h = head.substr(pos, end - pos);
                if (auto colon = h.find(':'); colon != std::string::npos) {
                    size_t v = h.find_first_not_of(' ', colon + 1);
                    request.headers[h.substr(0, colon)] = v == std::string::npos ? "" : h.substr(v);
                }
                pos = end + 2;
            }
        }
        LoopbackSend send = [this, fd](std::string_view bytes) {
            while (!bytes.empty()) {
                if (_stopping) return false;
                ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (n <= 0) return false;
                bytes.remove_prefix(static_cast<size_t>(n));
            }
            return true;
        };
        if (!request.method.empty()) {
            ++_requests;
            auto it = _routes.find(request.path);
            if (it != _routes.end())
                it->second(request, send);
            else
                send(Answer(404, "no route " + request.path));
        }
        {
            std::lock_guard lock(_mutex);
            std::erase(_open, fd);
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    std::map<std::string, LoopbackHandler> _routes; // fixed before Start()
    int _listen = -1;
    int _port = -1;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _requests{0};
    std::thread _acceptor;
    std::vector<std::thread> _connections; // acceptor thread only, until joined
    std::mutex _mutex;
    std::vector<int> _open;
};

} // namespace testing_support
