/*
 * Turns the argument list into a CommandLine in one pass from left to right, then refuses
 * combinations that disagree about how long the run lasts. Options that need a value fetch it
 * through one shared lambda, which also moves the loop index, and numbers go through ParseNumber,
 * which insists on using up the whole text. The first problem ends the parse with a message in
 * error, and whatever was read before it stays in out. The help text is written by hand beside the
 * parser, so an option or limit changed in one has to be changed in the other.
 */
#include "app/CommandLine.h"

#include "engine/NumberText.h"
#include "engine/runtime/Engine.h"
#include "engine/time/UtcClock.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace {

template <class T> bool ParseNumber(const std::string& s, T& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = engine::NumberFromChars(b, e, out);
    else
        r = std::from_chars(b, e, out);
    return !s.empty() && r.ec == std::errc() && r.ptr == e;
}

} // namespace

// Options may come in any order. A repeated one replaces its earlier value, except --settings and
// --set, which collect in the order given. --help and --version just set flags and parsing goes
// on, so a bad option after them still makes the call fail.
bool CommandLine::Parse(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and steps past it, so the loop does not
        // read it again as an option. A word that begins with two dashes counts as the next
        // option: "--log --verbose" reports a missing file. A single dash passes, which --script
        // needs for standard input, and so does "-5", which the numeric options then judge by
        // their own limits.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1] != "-")) {
                error = a + " expects " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--data-dir") {
            auto v = value("a directory");
            if (!v) return false;
            // An empty dataDir stands for the default directory, so an empty name given on purpose
            // has to be refused here; later it could not be told apart from no option at all.
            if (v->empty()) {
                error = "--data-dir expects a directory, got an empty name";
                return false;
            }
            out.dataDir = *v;
        } else if (a == "--settings") {
            auto v = value("a settings file");
            if (!v) return false;
            out.settingsFiles.push_back(*v);
        } else if (a == "--set") {
            auto v = value("KEY=VALUE");
            if (!v) return false;
            auto eq = v->find('=');
            // Checks the shape alone: "a.b=1" passes, and so does "a.b=" with an empty value,
            // while "=1" has no key and is refused. Whether the key exists is not looked at here.
            if (eq == std::string::npos || eq == 0) {
                error = "--set expects KEY=VALUE, got '" + *v + "'";
                return false;
            }
            out.overrides.push_back(*v);
        } else if (a == "--seed") {
            auto v = value("a whole number");
            if (!v) return false;
            unsigned long long s;
            if (!ParseNumber(*v, s)) {
                error = "--seed expects a whole number >= 0, got '" + *v + "'";
                return false;
            }
            out.seed = s;
        } else if (a == "--screen") {
            auto v = value("WIDTHxHEIGHT");
            if (!v) return false;
            auto x = v->find('x');
            int w = 0, h = 0;
            // The text is cut at the first 'x': "1080x1920" gives "1080" and "1920". In
            // "450x800x2" the second part is "800x2", which ParseNumber refuses because of what
            // follows the 800, and "450x" leaves an empty part, refused as well. The test for npos
            // has to come first, since the cuts make no sense without an 'x'.
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) ||
                !ParseNumber(v->substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--screen expects WIDTHxHEIGHT in pixels (64 to 8192 each), got '" + *v + "'";
                return false;
            }
            out.screen = std::make_pair(w, h);
        } else if (a == "--dpi") {
            auto v = value("a number");
            if (!v) return false;
            float d;
            // The isfinite test is needed for NaN: both comparisons are false for it, so the range
            // check alone would let it through. ParseNumber stands first because d has no value
            // until it succeeds.
            if (!ParseNumber(*v, d) || !std::isfinite(d) || d < 30 || d > 2000) {
                error = "--dpi expects a number from 30 to 2000, got '" + *v + "'";
                return false;
            }
            out.dpi = d;
        } else if (a == "--log") {
            auto v = value("a file");
            if (!v) return false;
            out.logFile = *v;
        } else if (a == "--frames") {
            auto v = value("a frame count");
            if (!v) return false;
            long long n;
            // n is read as a signed number so that "-5" parses and is then refused by the range,
            // with the same message as a number that is too large. 0 is allowed and is stored as a
            // given value, not as an absent option.
            if (!ParseNumber(*v, n) || n < 0 || n > engine::Engine::MAX_FRAMES) {
                error = "--frames expects a whole number from 0 to " +
                        std::to_string(engine::Engine::MAX_FRAMES) + ", got '" + *v + "'";
                return false;
            }
            out.frames = n;
        } else if (a == "--script") {
            auto v = value("a script file or -");
            if (!v) return false;
            out.script = *v;
        } else if (a == "--autoplay") {
            int games = 0;
            // The number is optional here, so the value lambda, which treats a missing value as an
            // error, is not used. At the end of the list, or before another "--" option, games
            // stays 0, meaning until stopped. Any other word has to be a number from 1 up:
            // "--autoplay 0" is an error, and so is "--autoplay fast".
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                if (!ParseNumber(args[i + 1], games) || games < 1 || games > MAX_AUTOPLAY_GAMES) {
                    error = "--autoplay expects a number of games from 1 to " +
                            std::to_string(MAX_AUTOPLAY_GAMES) + ", got '" + args[i + 1] + "'";
                    return false;
                }
                ++i;
            }
            out.autoplayGames = games;
        } else if (a == "--clock-start") {
            auto v = value("a UTC time in ISO-8601");
            if (!v) return false;
            auto start = engine::UtcClock::Parse(*v);
            if (!start) {
                error = "--clock-start expects a UTC time in ISO-8601 from 1970 to " +
                        std::to_string(engine::UtcClock::MAX_YEAR) + ", such as 2026-12-29T23:59:30Z, got '" +
                        *v + "'";
                return false;
            }
            out.clockStart = *start;
        } else if (a == "--screenshot") {
            auto v = value("a PNG file");
            if (!v) return false;
            out.screenshot = *v;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    // Each of these says on its own how long the run lasts; together one would be
    // ignored (--autoplay 1 --frames 2000 used to play nothing).
    if (!out.script.empty() && out.autoplayGames) {
        error = "--script and --autoplay cannot be combined";
        return false;
    }
    // The two optionals are tested for being given, not for their value: --frames 0 conflicts too,
    // and so does a bare --autoplay, although it holds a 0.
    if (out.frames && (!out.script.empty() || out.autoplayGames)) {
        // --script together with --autoplay has been refused above, so just one of them can be set
        // here and autoplayGames alone picks the right wording.
        error = std::string("--frames and ") + (out.autoplayGames ? "--autoplay" : "--script") +
                " cannot be combined: " +
                (out.autoplayGames ? "the bot plays whole games (give their number: --autoplay GAMES)"
                                   : "the script says how many frames run (use its 'frames N')");
        return false;
    }
    return true;
}

std::string CommandLine::Usage() {
    // The text starts right after the opening parenthesis so that no blank line is printed first,
    // and a closing parenthesis directly followed by a double quote would end the literal early.
    // Limits and exit statuses stand here as plain digits: the 1000000 games repeat
    // MAX_AUTOPLAY_GAMES, and the 5 refusals and status 4 repeat MAX_GATE_REFUSALS and
    // EXIT_GATE_REFUSED, so they do not follow when a constant changes.
    return R"(Usage: zentrix [options]

Zentrix: drag to aim, release to fire a volley of balls at numbered bricks.

Options:
  --headless            run without a window (1080x1920 off-screen, fixed 1/60 s frames)
  --data-dir DIR        where progress is kept (default $XDG_DATA_HOME/zentrix,
                        else ~/.local/share/zentrix)
  --settings FILE       layer a settings file over data/settings.json (repeatable)
  --set KEY=VALUE       override one setting by its dotted path; VALUE is JSON or a
                        plain string (repeatable), e.g. --set standins.ads.fillRate=0.5
  --seed N              random seed (same seed and input: same game, frame by frame)
  --screen WxH          screen size in pixels (window default 450x800)
  --dpi N               screen density (dots per inch)
  --log FILE            also write every log line as "level<TAB>text" to FILE
  --verbose             print every log line, information too (default: warnings and
                        errors; every line goes to $XDG_STATE_HOME/zentrix/zentrix.log,
                        else ~/.local/state/zentrix/zentrix.log)
  --frames N            run N frames (at most 10000000), then quit; not with
                        --script or --autoplay
  --script FILE|-       run an automation script (from standard input with -), then quit
  --autoplay [GAMES]    let the bot play GAMES games (1 to 1000000; default: until
                        stopped); one JSON
                        line per game: score, turns, maxBalls, frames, cpuMsPerFrame
  --screenshot FILE     write the last frame as a PNG when the run ends
  --clock-start TIME    headless runs keep their own UTC clock: TIME plus the run's
                        time (1/60 s a frame), so a seed, a script and TIME give the
                        same run, daily ad caps and the review prompt's delay included.
                        TIME is ISO-8601: 2026-12-29T23:59:30Z, 2026-12-29T23:59+01:00
                        or 2026-12-29 (midnight UTC; no offset means UTC). Default:
                        the system time at start (logged). A window keeps the
                        system clock and refuses this option
  --version             print the version and quit
  --help                show this text

Script commands (one a line, '#' starts a comment):
  frames N | seconds S          advance N frames, or S seconds (60 frames a second headless);
                                at most 10000000 frames a command
  press X Y | move X Y | release X Y | tap X Y
                                primary pointer in screen pixels, origin top left
                                (tap: press one frame, release the next)
  tapnow X Y                    a quick click: press and release in the same frame
  aim DEG                       press above the launch point DEG degrees from straight up
                                (positive = left), release on the next frame
  click NAME                    press and release on the active button of object NAME
  clicknow NAME                 the same, press and release in the same frame
  resize W H [X Y SW SH]        the window becomes W x H pixels (safe area X Y SW SH,
                                pixels from the bottom left; default the whole window)
  key escape | key space | key p key down this frame, up the next (escape: the back key;
                                p: pause or resume during play)
  pause | resume | focus on | focus off | quit
                                application lifecycle events
  clock TIME                    set the run's UTC clock to TIME (ISO-8601, as --clock-start),
                                as a player who changes the device's clock; it runs on
                                from there (headless runs only)
  state                         print one JSON line describing the game
  screenshot FILE               write the current frame as PNG

The whole script is checked before its first line runs.

Signals: SIGINT, SIGTERM and SIGHUP save and quit; a second one ends at once.

Exit status: 0 on success, 2 for bad options, settings, scripts, a display that cannot
be opened, a data directory that cannot be used or is in use by another zentrix, or a
file that cannot be written; 5 when progress could not be saved (a full disk or a
file-size limit): the last good save is kept, what came after it is lost.
With --autoplay: 1 when a volley never ended (that game was abandoned), 4 when the VPN
gate refused play 5 times (a VPN interface is up and the stats server does not let the
player through) and the bot gave up.
)";
}
