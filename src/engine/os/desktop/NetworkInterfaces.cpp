/*
 * Walks the system's address list and keeps each interface name where it first appears.
 */
#include "engine/os/NetworkInterfaces.h"

#include <algorithm>
#include <ifaddrs.h>

namespace engine::os {

std::optional<std::vector<std::string>> NetworkInterfaceNames() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::vector<std::string> names;
    // An interface has an entry per address, so one with IPv4 and IPv6 comes up twice.
    for (ifaddrs* it = list; it; it = it->ifa_next)
        if (it->ifa_name && std::find(names.begin(), names.end(), it->ifa_name) == names.end())
            names.emplace_back(it->ifa_name);
    freeifaddrs(list);
    return names;
}

} // namespace engine::os
