#include "engine/os/Environment.h"

// A page has no environment, no executable file and no process of its own to name.
// The player's data lives under one fixed folder of the module's file system, which
// the page keeps in the browser's storage (zentrix-web.js mounts it there).
namespace engine::os {

std::string EnvironmentValue(const char*) {
    return {};
}

std::filesystem::path ExecutablePath() {
    return {};
}

std::filesystem::path UserDataHome() {
    return "/home/web_user/.local/share";
}

long ProcessId() {
    return 1;
}

} // namespace engine::os
