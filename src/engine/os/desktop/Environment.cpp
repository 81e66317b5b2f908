/*
 * Reads the process's environment, its /proc entry and its id; an unset variable or a failed
 * lookup becomes an empty result, not an error.
 */
#include "engine/os/Environment.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace engine::os {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : program;
}

std::filesystem::path UserDataHome() {
    // An empty XDG_DATA_HOME counts as unset, so HOME=/home/a then gives /home/a/.local/share.
    if (std::string x = EnvironmentValue("XDG_DATA_HOME"); !x.empty()) return std::filesystem::path(x);
    if (std::string h = EnvironmentValue("HOME"); !h.empty())
        return std::filesystem::path(h) / ".local" / "share";
    return {};
}

long ProcessId() {
    return static_cast<long>(::getpid());
}

} // namespace engine::os
