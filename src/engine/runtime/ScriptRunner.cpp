/*
 * Drives the engine from text commands, one per line. Each line goes through _RunLine, which with
 * `execute` false only checks the words and with true also acts on them. Commands push input
 * events, step frames or call the engine's lifecycle methods; a pushed event needs a later frame
 * to sample it. What depends on the live game, such as where a button is, can fail only in the
 * second pass, after earlier lines have taken effect. The first error ends the script and comes
 * back as text.
 */
#include "engine/runtime/ScriptRunner.h"

#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/StateReport.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

namespace engine {

namespace {

// Bounds of a screen side the `resize` command accepts, in pixels.
constexpr long MIN_SCREEN_SIDE = 64;
constexpr long MAX_SCREEN_SIDE = 8192;

// Splits on whitespace and knows no quoting, so a button or file name with a space in it becomes
// two words and fails the argument count.
std::vector<std::string> Split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The whole word must be a number, since r.ptr has to reach its end. isfinite refuses NaN, for
// which range tests such as s < 0 and s > most would both be false.
bool ParseFloat(const std::string& s, float& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = engine::NumberFromChars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

bool ParseLong(const std::string& s, long& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

} // namespace

std::string StateLine() {
    nlohmann::ordered_json state = nlohmann::ordered_json::object();
    state["frame"] = Time::frameCount();
    // Rounded to whole microseconds, so that a sum of frame steps prints short: 0.0166666675
    // becomes 0.016667.
    state["time"] = std::round(Time::timeAsDouble() * 1e6) / 1e6;
    state["timeScale"] = Time::timeScale();
    nlohmann::ordered_json reported = StateReport::Collect();
    // Merged after the clock fields, so a reported key of the same name would replace the value
    // above but keep its place in the line.
    for (auto& [k, v] : reported.items())
        state[k] = v;
    return state.dump();
}

ScriptRunner::ScriptRunner(Engine& engine, Hooks hooks, std::ostream& out)
    : _engine(engine), _hooks(std::move(hooks)), _out(out) {}

bool ScriptRunner::Run(std::istream& script, const std::string& sourceName, std::string& error) {
    // The whole script is read and checked before its first line runs: a mistake on
    // line 2 must not be found after line 1 has changed the game.
    std::vector<std::string> lines;
    std::string line;
    size_t bytes = 0;
    while (std::getline(script, line)) {
        bytes += line.size() + 1;
        if (bytes > MAX_SCRIPT_BYTES) {
            error = sourceName + ": larger than " + std::to_string(MAX_SCRIPT_BYTES) + " bytes";
            return false;
        }
        // Cuts from the first '#' wherever it stands, so no argument can contain one. The line is
        // stored even when nothing is left, which keeps i + 1 equal to its number in the source.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        lines.push_back(std::move(line));
    }
    // The loop above ends on a read failure as well as at the end of the input. Without this test
    // a script cut short by a failure would run as if it were complete.
    if (script.bad()) {
        error = sourceName + ": cannot be read";
        return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string message;
        if (!_RunLine(lines[i], message, false)) {
            error = sourceName + ":" + std::to_string(i + 1) + ": " + message;
            return false;
        }
    }
    // `_quit` is set by the script's own quit command; quitRequested() also covers a quit signal.
    // Either way the remaining lines are skipped and the run counts as a success.
    for (size_t i = 0; i < lines.size() && !_quit && !_engine.quitRequested(); ++i) {
        std::string message;
        if (!_RunLine(lines[i], message, true)) {
            error = sourceName + ":" + std::to_string(i + 1) + ": " + message;
            return false;
        }
    }
    return true;
}

// Unlike Run, this does not strip '#' comments, so their text would be read as extra words.
bool ScriptRunner::RunLine(const std::string& line, std::string& error) {
    return _RunLine(line, error, false) && _RunLine(line, error, true);
}

// The check pass must leave the engine untouched, so each branch tests its words before it looks
// at `execute`.
bool ScriptRunner::_RunLine(const std::string& line, std::string& error, bool execute) {
    auto w = Split(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    // The command itself is w[0], hence n + 1. This has to pass before a branch reads w[1] or
    // w[2], which might not exist otherwise.
    auto want = [&](size_t n, const char* usage) {
        if (w.size() == n + 1) return true;
        error = std::string("'") + cmd + "' expects " + usage;
        return false;
    };
    auto point = [&](Vector2& p) {
        if (!ParseFloat(w[1], p.x) || !ParseFloat(w[2], p.y)) {
            error = "'" + cmd + "' expects two numbers (screen pixels), got '" + w[1] + " " + w[2] + "'";
            return false;
        }
        return true;
    };
    auto pointer = [](InputEvent::Type t, Vector2 p) {
        InputEvent e{t};
        e.position = p;
        Input::Push(e);
    };

    if (cmd == "frames") {
        long n;
        if (!want(1, "a frame count")) return false;
        if (!ParseLong(w[1], n) || n < 0 || n > Engine::MAX_FRAMES) {
            error = "'frames' expects a whole number from 0 to " + std::to_string(Engine::MAX_FRAMES) +
                    ", got '" + w[1] + "'";
            return false;
        }
        if (execute) _engine.StepFrames(n);
    } else if (cmd == "seconds") {
        float s;
        if (!want(1, "a number of seconds")) return false;
        const double most = static_cast<double>(Engine::MAX_FRAMES) / framesPerSecond;
        if (!ParseFloat(w[1], s) || s < 0 || s > most) {
            error = "'seconds' expects a number from 0 to " + std::to_string(std::lround(most)) + ", got '" +
                    w[1] + "'";
            return false;
        }
        // Rounds to the nearest frame: at 60 frames per second, 0.5 gives 30 frames and 0.005
        // gives 0.3, so none.
        if (execute) _engine.StepFrames(std::lround(static_cast<double>(s) * framesPerSecond));
    } else if (cmd == "press" || cmd == "move" || cmd == "release" || cmd == "tap" || cmd == "tapnow") {
        Vector2 p;
        if (!want(2, "X Y in screen pixels") || !point(p)) return false;
        if (!execute) return true;
        // The script's pixels are the display's (as a screenshot shows them).
        p = Screen::DisplayToScreen(p);
        // press, move and release run no frame themselves; the script needs a later command that
        // does. A press and a release with no such command between them share a frame, as in
        // tapnow.
        if (cmd == "press") pointer(InputEvent::Type::pointerDown, p);
        if (cmd == "move") pointer(InputEvent::Type::pointerMove, p);
        if (cmd == "release") pointer(InputEvent::Type::pointerUp, p);
        if (cmd == "tap") {
            pointer(InputEvent::Type::pointerDown, p);
            _engine.StepFrames(1);
            pointer(InputEvent::Type::pointerUp, p);
            _engine.StepFrames(1);
        }
        if (cmd == "tapnow") {
            // A quick click: press and release fall into the same frame.
            pointer(InputEvent::Type::pointerDown, p);
            pointer(InputEvent::Type::pointerUp, p);
            _engine.StepFrames(1);
        }
    } else if (cmd == "aim") {
        float deg;
        if (!want(1, "an angle in degrees")) return false;
        if (!ParseFloat(w[1], deg)) {
            error = "'aim' expects an angle in degrees, got '" + w[1] + "'";
            return false;
        }
        if (!execute) return true;
        // Asked only when the line runs, as the answer depends on the game at that moment; an
        // unset hook counts as no point. The result is pushed unconverted, so it must be in Screen
        // coordinates already, not in the display pixels that tap takes.
        std::optional<Vector2> p = _hooks.aimPoint ? _hooks.aimPoint(deg) : std::nullopt;
        if (!p) {
            error = "'aim': there is no launch point to aim from now";
            return false;
        }
        pointer(InputEvent::Type::pointerDown, *p);
        _engine.StepFrames(1);
        pointer(InputEvent::Type::pointerUp, *p);
        _engine.StepFrames(1);
    } else if (cmd == "click" || cmd == "clicknow") {
        if (!want(1, "a button object name")) return false;
        if (!execute) return true;
        // Looked up when the line runs, because an earlier line may be what brings the button up.
        // The release reuses this point even if the button moves during the press frame.
        std::optional<Vector2> p = _hooks.findButton ? _hooks.findButton(w[1]) : std::nullopt;
        if (!p) {
            error = "'" + cmd + "': no active, visible, interactable button named '" + w[1] + "'";
            return false;
        }
        pointer(InputEvent::Type::pointerDown, *p);
        if (cmd == "click") _engine.StepFrames(1); // clicknow: press and release in one frame
        pointer(InputEvent::Type::pointerUp, *p);
        _engine.StepFrames(1);
    } else if (cmd == "key") {
        if (!want(1, "'escape', 'space' or 'p'")) return false;
        Key k;
        if (w[1] == "escape")
            k = Key::escape;
        else if (w[1] == "space")
            k = Key::space;
        else if (w[1] == "p")
            k = Key::p;
        else {
            error = "'key' expects 'escape', 'space' or 'p', got '" + w[1] + "'";
            return false;
        }
        if (!execute) return true;
        InputEvent down{InputEvent::Type::keyDown};
        down.key = k;
        Input::Push(down);
        _engine.StepFrames(1);
        InputEvent up{InputEvent::Type::keyUp};
        up.key = k;
        // No frame runs after the key-up, so the game sees it in the next frame that a later
        // command steps.
        Input::Push(up);
    } else if (cmd == "resize") {
        if (w.size() != 3 && w.size() != 7) {
            error = "'resize' expects W H, or W H X Y SW SH (pixels; the safe area from the bottom left)";
            return false;
        }
        // The short form leaves v[2] to v[5] at 0, and a safe area of zero size stands for the
        // whole screen.
        long v[6] = {0, 0, 0, 0, 0, 0};
        for (size_t i = 1; i < w.size(); ++i)
            if (!ParseLong(w[i], v[i - 1]) || v[i - 1] < 0 || v[i - 1] > MAX_SCREEN_SIDE) {
                error = "'resize' expects whole numbers from 0 to " + std::to_string(MAX_SCREEN_SIDE) +
                        ", got '" + w[i] + "'";
                return false;
            }
        if (v[0] < MIN_SCREEN_SIDE || v[1] < MIN_SCREEN_SIDE) {
            error = "'resize' expects a size of at least " + std::to_string(MIN_SCREEN_SIDE) + " x " +
                    std::to_string(MIN_SCREEN_SIDE) + " pixels";
            return false;
        }
        Rect safe{static_cast<float>(v[2]), static_cast<float>(v[3]), static_cast<float>(v[4]),
                  static_cast<float>(v[5])};
        // Only the long form is tested, and it may not use a zero size. With a 1080 x 1920 screen,
        // Y 100 and SH 1800 end at 1900 and fit; SH 1900 would end at 2000 and is refused.
        if (w.size() == 7 && (v[2] + v[4] > v[0] || v[3] + v[5] > v[1] || v[4] == 0 || v[5] == 0)) {
            error = "'resize': the safe area must have a size and lie inside the screen";
            return false;
        }
        if (execute) _engine.Resize(static_cast<int>(v[0]), static_cast<int>(v[1]), safe);
    } else if (cmd == "pause" || cmd == "resume") {
        if (!want(0, "no arguments")) return false;
        if (execute) _engine.SetPaused(cmd == "pause");
    } else if (cmd == "focus") {
        if (!want(1, "'on' or 'off'")) return false;
        if (w[1] != "on" && w[1] != "off") {
            error = "'focus' expects 'on' or 'off', got '" + w[1] + "'";
            return false;
        }
        if (execute) _engine.SetFocused(w[1] == "on");
    } else if (cmd == "quit") {
        if (!want(0, "no arguments")) return false;
        if (!execute) return true;
        _quit = true;
        _engine.Quit();
    } else if (cmd == "clock") {
        // The player sets the device's clock: UTC jumps there and runs on from it.
        if (!want(1, "a UTC time in ISO-8601 (e.g. 2026-12-29T23:59:30Z)")) return false;
        const std::optional<UtcClock::TimePoint> when = UtcClock::Parse(w[1]);
        if (!when) {
            error = "'clock' expects a UTC time in ISO-8601 (e.g. 2026-12-29T23:59:30Z), got '" + w[1] + "'";
            return false;
        }
        if (!execute) return true;
        // Whether this run's clock can be set is learned only by trying, so this error comes after
        // the check pass, unlike a malformed time.
        if (!UtcClock::SetSimulatedNow(*when)) {
            error =
                "'clock': this run keeps the system clock (a window); only a headless run's clock can be set";
            return false;
        }
        LogInfo("Clock: set to " + UtcClock::Format(*when) + " by the script");
    } else if (cmd == "state") {
        if (!want(0, "no arguments")) return false;
        // std::endl flushes, so a reader of the stream gets the line while the script is still
        // running.
        if (execute) _out << StateLine() << std::endl;
    } else if (cmd == "screenshot") {
        if (!want(1, "a PNG file name")) return false;
        if (!execute) return true;
        // Draws the current frame as it stands, without advancing the game.
        if (!_engine.presenter()) {
            error = "'screenshot': nothing can be drawn in this run";
            return false;
        }
        // Goes straight to the presenter, since RequestScreenshot only stores the path for a later
        // draw and could not tell this line whether the file was written.
        if (!_engine.presenter()->DrawFrame(_engine.scene(), _engine.physicsAlpha(), w[1])) {
            error = "'screenshot': could not write '" + w[1] + "'";
            return false;
        }
    } else {
        error = "unknown command '" + cmd + "'";
        return false;
    }
    return true;
}

} // namespace engine
