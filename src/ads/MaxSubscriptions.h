#pragma once
// The mediation SDK events an adapter listens to. The SDK raises them on its own
// thread; each one is handed to the main thread through the dispatcher before it
// reaches the unit, and is dropped there when the unit was freed or has left the
// events (disposed) since. Main thread only, apart from the raising.
#include "ads/AllInOneMainThreadDispatcher.h"
#include "engine/sdk/ads/MaxSdk.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace AdNetworks {

class MaxSubscriptions {
  public:
    MaxSubscriptions() = default;
    MaxSubscriptions(const MaxSubscriptions&) = delete;
    MaxSubscriptions& operator=(const MaxSubscriptions&) = delete;
    ~MaxSubscriptions() { Clear(); }

    template <class U, class... Args>
    void Add(engine::sdk::MaxEvent<Args...>& event, std::weak_ptr<U> unit,
             std::type_identity_t<std::function<void(U&, const Args&...)>> handler) {
        auto live = _live;
        auto handle = event.Subscribe([unit, live, handler](const Args&... args) {
            AllInOneMainThreadDispatcher::Enqueue(std::function<void()>([unit, live, handler, args...] {
                if (!*live) return;
                if (auto u = unit.lock()) handler(*u, args...);
            }));
        });
        _unsubscribe.push_back([&event, handle] { event.Unsubscribe(handle); });
    }
    bool empty() const { return _unsubscribe.empty(); }
    void Clear() {
        for (auto& u : _unsubscribe)
            u();
        _unsubscribe.clear();
        *_live = false;
        _live = std::make_shared<bool>(true);
    }

  private:
    std::vector<std::function<void()>> _unsubscribe;
    std::shared_ptr<bool> _live = std::make_shared<bool>(true);
};

// The event is for the unit when its identifier contains the unit's identifier.
inline bool IsForUnit(const std::string& eventId, const std::string& identifier) {
    return !identifier.empty() && eventId.find(identifier) != std::string::npos;
}

} // namespace AdNetworks
