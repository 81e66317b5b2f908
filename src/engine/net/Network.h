#pragma once
// Network facts the game asks the device for: reachability, the names of the
// network interfaces, and (from UtcClock) the UTC clock. Thread-safe.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { notReachable, viaCarrierDataNetwork, viaLocalAreaNetwork };

class Network {
  public:
    // Stand-in behaviour, normally from the settings (standins.network.*). `extraInterfaces`
    // are reported after the machine's own interfaces, as if the device had them.
    static void Configure(bool reachable, std::vector<std::string> extraInterfaces);

    // Reachable (via the local area network) unless Configure said otherwise.
    static NetworkReachability Reachability();
    static bool IsReachable() { return Reachability() != NetworkReachability::notReachable; }

    // The machine's interface names (os::NetworkInterfaceNames, each name once) followed by the
    // configured extra names not already listed.
    static std::vector<std::string> NetworkInterfaces();

    // Current UTC time: UtcClock::Now() (engine/time/UtcClock.h), kept here for callers
    // that ask the device for it.
    static std::chrono::system_clock::time_point UtcNow();
    // UtcClock::InstallFunction: replaces the clock (nullptr restores the system clock).
    // The function may be called from any thread.
    static void SetUtcClock(std::function<std::chrono::system_clock::time_point()> clock);
};

} // namespace engine
