#include "engine/os/NetworkInterfaces.h"

// A page cannot see the device's interfaces: the list is empty, so only the stand-in
// interfaces of the settings (standins.network.extraInterfaces) reach the VPN gate.
namespace engine::os {

std::optional<std::vector<std::string>> NetworkInterfaceNames() {
    return std::vector<std::string>{};
}

} // namespace engine::os
