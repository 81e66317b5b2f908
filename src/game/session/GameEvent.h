#pragma once
// A list of callbacks raised together (the game's events). Subscribers keep the
// handle Add returns and Remove it when they go; a callback may add or remove
// subscribers while the event is being raised (the change applies from the next
// raise). Main thread only.
#include <functional>
#include <utility>
#include <vector>

namespace Zentrix::Scripts {

template <class... Args> class GameEvent {
  public:
    using Callback = std::function<void(Args...)>;

    // Returns a handle for Remove; 0 never names a subscriber.
    int Add(Callback callback) {
        _subscribers.push_back({++_next, std::move(callback)});
        return _next;
    }
    void Remove(int handle) {
        std::erase_if(_subscribers, [handle](const Entry& e) { return e.handle == handle; });
    }
    void Invoke(Args... args) const {
        auto copy = _subscribers;
        for (auto& e : copy)
            if (e.callback) e.callback(args...);
    }
    size_t Count() const { return _subscribers.size(); }

  private:
    struct Entry {
        int handle;
        Callback callback;
    };
    std::vector<Entry> _subscribers;
    int _next = 0;
};

} // namespace Zentrix::Scripts
