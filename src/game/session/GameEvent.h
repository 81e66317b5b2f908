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

// The subscriptions one component holds; all are removed by Clear and on
// destruction. A copy (the component of a cloned object) starts with none.
class EventSubscriptions {
  public:
    EventSubscriptions() = default;
    EventSubscriptions(const EventSubscriptions&) {}
    EventSubscriptions& operator=(const EventSubscriptions&) = delete;
    ~EventSubscriptions() { Clear(); }

    // `event` must outlive this object or the next Clear.
    template <class... Args>
    void Add(GameEvent<Args...>& event, typename GameEvent<Args...>::Callback callback) {
        int handle = event.Add(std::move(callback));
        _removers.push_back([&event, handle] { event.Remove(handle); });
    }
    void Clear() {
        for (auto& remove : _removers)
            remove();
        _removers.clear();
    }

  private:
    std::vector<std::function<void()>> _removers;
};

} // namespace Zentrix::Scripts
