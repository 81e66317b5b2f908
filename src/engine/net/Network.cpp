/*
 * Serves what the game asks about the device: reachability as configured, interface names and the
 * UTC clock, which is handed straight on to UtcClock. Configure, Reachability and
 * NetworkInterfaces share one mutex-guarded state.
 */
#include "engine/net/Network.h"

#include "engine/Log.h"
#include "engine/os/NetworkInterfaces.h"
#include "engine/time/UtcClock.h"

#include <algorithm>
#include <mutex>

namespace engine {
namespace {
struct NetworkState {
    std::mutex mutex;
    bool reachable = true;
    std::vector<std::string> extraInterfaces;
};
// Built on the first call, so the defaults hold even when Configure was not called.
NetworkState& State() {
    static NetworkState s;
    return s;
}
} // namespace

void Network::Configure(bool reachable, std::vector<std::string> extraInterfaces) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.reachable = reachable;
    s.extraInterfaces = std::move(extraInterfaces);
}

NetworkReachability Network::Reachability() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.reachable ? NetworkReachability::viaLocalAreaNetwork : NetworkReachability::notReachable;
}

std::vector<std::string> Network::NetworkInterfaces() {
    std::vector<std::string> names;
    // The system is asked before the lock is taken, so a slow listing does not hold up the other
    // callers. A failed listing still returns the extra names.
    if (auto listed = os::NetworkInterfaceNames()) {
        names = std::move(*listed);
    } else {
        LogWarning("Network: cannot list the network interfaces");
    }
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Each name is looked up in the growing list, so a name repeated among the extras is added
    // once.
    for (const auto& extra : s.extraInterfaces)
        if (std::find(names.begin(), names.end(), extra) == names.end()) names.push_back(extra);
    return names;
}

std::chrono::system_clock::time_point Network::UtcNow() {
    return UtcClock::Now();
}

void Network::SetUtcClock(std::function<std::chrono::system_clock::time_point()> clock) {
    UtcClock::InstallFunction(std::move(clock));
}

} // namespace engine
