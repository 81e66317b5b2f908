#pragma once
// The automation script for a host that drives a running program from inside it (a
// browser page, whose tests cannot hand it a --script file): the program registers
// how it runs a script's text, the host hands it text and gets what the script wrote
// (its `state` lines) back. The same commands as --script. Main thread.
#include <functional>
#include <string>

namespace engine::PageScript {

// Runs `script` (lines as in a script file); returns the script's output, and, when it
// stopped on an error, a last line "error: <message>".
using Runner = std::function<std::string(const std::string& script)>;

void SetRunner(Runner runner);
// What Runner returned; "error: no script runner" before one is set.
std::string Run(const std::string& script);

} // namespace engine::PageScript
