#pragma once
// A list of callbacks of the ads layer (a unit's OnClosed, onStatusChanged...).
// Main thread only. Raising calls a snapshot, so callbacks may subscribe or leave.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace AdNetworks {

template <class... Args> class AdEvent {
  public:
    using Handle = std::uint64_t;
    // Never returns 0; an empty callback is ignored (0).
    Handle Subscribe(std::function<void(Args...)> callback) {
        if (!callback) return 0;
        _callbacks.emplace_back(_next, std::move(callback));
        return _next++;
    }
    void Unsubscribe(Handle handle) {
        std::erase_if(_callbacks, [handle](const auto& e) { return e.first == handle; });
    }
    void Invoke(const Args&... args) const {
        if (_callbacks.empty()) return;
        auto snapshot = _callbacks;
        for (auto& e : snapshot)
            e.second(args...);
    }
    std::size_t Count() const { return _callbacks.size(); }

  private:
    std::vector<std::pair<Handle, std::function<void(Args...)>>> _callbacks;
    Handle _next = 1;
};

} // namespace AdNetworks
