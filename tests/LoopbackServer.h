#pragma once
// An in-process HTTP server on 127.0.0.1 at a free port. A test registers its routes
// on server() and then calls Start(); the destructor stops and joins it.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
  public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        if (!_thread.joinable()) return;
        _server.stop();
        _thread.join();
    }

    httplib::Server& server() { return _server; }
    void Start() {
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // stop() before the accept loop runs would be lost, so wait for it.
        while (!_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

  private:
    httplib::Server _server;
    int _port = -1;
    std::thread _thread;
};

} // namespace testing_support
