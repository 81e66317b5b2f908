#pragma once
// The zentrix program: command line, settings, data directory, preference store,
// engine, presenter, the first scene, and the run (window loop, frames, script or
// autoplay). Returns the process exit status.
#include <string>
#include <vector>

int RunZentrix(const std::vector<std::string>& args);
