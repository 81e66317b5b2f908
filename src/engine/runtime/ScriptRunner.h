#pragma once
// Runs an automation script against a running engine: one command a line, '#'
// starts a comment. Commands run between frames; input commands queue events that
// the next frame samples. Main thread only.
#include "engine/Math.h"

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

    // Runs every line; stops at the first error or `quit`. Returns false on an error,
    // with `error` naming the source and line ("file:3: ...").
    bool Run(std::istream& script, const std::string& sourceName, std::string& error);
    // Runs one command line (no comment stripping needed); false with a message on error.
    bool RunLine(const std::string& line, std::string& error);
    bool quitSeen() const { return _quit; }
    // Frames per second of the `seconds` command (60 headless).
    float framesPerSecond = 60;

  private:
    void StepFrames(long frames);
    Engine& _engine;
    Hooks _hooks;
    std::ostream& _out;
    bool _quit = false;
};

// The `state` line: frame, time, timeScale, then every registered StateReport key.
std::string StateLine();

} // namespace engine
