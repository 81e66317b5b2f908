#pragma once
// What the process is told by the system that started it: its environment
// variables, its own executable and its process id. Thread-safe (read-only; nothing
// in the program sets the environment).
#include <filesystem>
#include <string>

namespace engine::os {

// The value of the environment variable `name`; empty when it is unset or set empty
// (the program treats both alike).
std::string EnvironmentValue(const char* name);
// The program's own executable file; empty when the system does not say.
std::filesystem::path ExecutablePath();
// The folder for the user's own application data (the XDG data home: $XDG_DATA_HOME,
// else $HOME/.local/share); empty when neither is set.
std::filesystem::path UserDataHome();
// This process's id, as the system shows it to the user (ps, kill).
long ProcessId();

} // namespace engine::os
