#pragma once
// The mediation SDK events an adapter listens to. The SDK raises them on its own
// thread; each one is handed to the main thread through the dispatcher before it
// reaches the unit, and is dropped there when the unit was freed or has left the
// events (disposed) since: each handler holds an engine::Ref to its unit guarded by
// the subscriptions' own life token, which Clear and the end of the subscriptions
// (a member of the unit) clear. Main thread only, apart from the raising.
#include "ads/AllInOneMainThreadDispatcher.h"
#include "engine/scene/Ref.h"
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

    // `unit` owns these subscriptions (they end before it does).
    template <class U, class... Args>
    void Add(engine::sdk::MaxEvent<Args...>& event, U* unit,
             std::type_identity_t<std::function<void(U&, const Args&...)>> handler) {
        engine::Ref<U> target(unit, _live);
        auto handle = event.Subscribe([target, handler](const Args&... args) {
            AllInOneMainThreadDispatcher::Enqueue(std::function<void()>([target, handler, args...] {
                U* u = target.Get();
                if (!u) return;
                // Held whole while the handler runs: it may let the unit's record go.
                if (auto hold = u->weak_from_this().lock()) handler(*u, args...);
            }));
        });
        _unsubscribe.push_back([&event, handle] { event.Unsubscribe(handle); });
    }
    bool empty() const { return _unsubscribe.empty(); }
    void Clear() {
        for (auto& u : _unsubscribe)
            u();
        _unsubscribe.clear();
        _live->alive = false;
        _live = std::make_shared<engine::LifeToken>();
    }

  private:
    std::vector<std::function<void()>> _unsubscribe;
    engine::LifeTokenPtr _live = std::make_shared<engine::LifeToken>();
};

// The event is for the unit when its identifier contains the unit's identifier.
inline bool IsForUnit(const std::string& eventId, const std::string& identifier) {
    return !identifier.empty() && eventId.find(identifier) != std::string::npos;
}

} // namespace AdNetworks
