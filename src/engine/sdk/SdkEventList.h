#pragma once
// A list of callbacks that an SDK's own thread raises while the main thread
// subscribes (the mediation SDK's ad events, the analytics SDK's readiness).
// Thread-safe. Raising calls a snapshot taken under the lock, so callbacks may
// subscribe or unsubscribe (taking effect on the next raise), and a subscriber
// leaving while an event is raised may still hear that event once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace engine::sdk {

template <class... Args> class SdkEventList {
  public:
    using Handle = std::uint64_t;
    using Callback = std::function<void(Args...)>;

    // Never returns 0.
    Handle Subscribe(Callback callback) {
        std::lock_guard lock(_mutex);
        _callbacks.emplace_back(_next, std::move(callback));
        return _next++;
    }
    void Unsubscribe(Handle handle) {
        std::lock_guard lock(_mutex);
        std::erase_if(_callbacks, [handle](const auto& e) { return e.first == handle; });
    }
    // Calls every current subscriber on the calling thread.
    void Raise(const Args&... args) {
        std::vector<std::pair<Handle, Callback>> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot = _callbacks;
        }
        for (auto& e : snapshot)
            e.second(args...);
    }
    std::size_t Count() {
        std::lock_guard lock(_mutex);
        return _callbacks.size();
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _callbacks.clear();
    }

  private:
    std::mutex _mutex;
    std::vector<std::pair<Handle, Callback>> _callbacks;
    Handle _next = 1;
};

} // namespace engine::sdk
