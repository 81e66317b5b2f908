#pragma once
// The names of the device's network interfaces ("lo", "eth0", "tun0", ...).
#include <optional>
#include <string>
#include <vector>

namespace engine::os {

// Each name once, in the system's order; nullopt when the system cannot list them
// (a platform without interfaces returns an empty list).
std::optional<std::vector<std::string>> NetworkInterfaceNames();

} // namespace engine::os
