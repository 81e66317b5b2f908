#pragma once
// Runs an automation script against a running engine: one command a line, '#'
// starts a comment. Commands run between frames; input commands queue events that
// the next frame samples. Main thread only.
#include "engine/Math.h"
#include "engine/io/ReadFile.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

class ScriptRunner {
  public:
    struct Hooks {
        // Screen-pixel centre of the active, visible, interactable button on the named object.
        std::function<std::optional<Vector2>(const std::string& name)> findButton;
        // Screen-pixel point DEG degrees from straight up above the launch point
        // (positive = left), or nothing when no game can be aimed now.
        std::function<std::optional<Vector2>(float degrees)> aimPoint;
    };

    ScriptRunner(Engine& engine, Hooks hooks, std::ostream& out);

    static constexpr size_t MAX_SCRIPT_BYTES = MAX_TEXT_FILE_BYTES;

    // Reads the whole script (at most MAX_SCRIPT_BYTES) and checks every line (commands,
    // arguments, ranges) before the first one runs; then runs them, stopping at the first
    // error or `quit`. Errors found only by running (no such button, a file that cannot
    // be written) stop there. False on an error, with `error` naming the source and line
    // ("file:3: ...").
    bool Run(std::istream& script, const std::string& sourceName, std::string& error);
    // Checks and runs one command line (no comment stripping needed); false with a message on error.
    bool RunLine(const std::string& line, std::string& error);
    bool quitSeen() const { return _quit; }
    // Frames per second of the `seconds` command (60 headless).
    float framesPerSecond = 60;

  private:
    // With `execute` false only checks the line.
    bool _RunLine(const std::string& line, std::string& error, bool execute);
    Engine& _engine;
    Hooks _hooks;
    std::ostream& _out;
    bool _quit = false;
};

// The `state` line: frame, time, timeScale, then every registered StateReport key.
std::string StateLine();

} // namespace engine
