"""The browser tests' fixture: the web build served at /play/ by the real stats server
(which is also the game's stats and consent server here), a headless Chromium in a phone's
viewport (412x915 CSS pixels at 2.625, touch emulated) with the page loaded, and the
running game read through its automation script (`Module.zentrixScript`).

    with Game("play", ctx, args=[...]) as game:   # ctx: Context(play, server, zentrix, out)
        game.wait_state(lambda s: "mainMenu" in s["screens"], 20, "the main menu")
        game.script("click PlayButton")
        game.browser.drag((206, 600), (160, 350))   # a finger, in CSS pixels

Every wait is bounded and fails with what it waited for and what the game showed last;
the browser and the server are stopped when the `with` ends, whatever happened.
"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib
from collections import namedtuple

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "browser"))
import zentrix_browser  # noqa: E402
from zentrix_browser import Browser, DriverError  # noqa: E402

SKIP = 77
# The page's program may be handed files (e.g. a script for --script): they are written
# into the module's file system here, before its files are mounted and main starts.
TEST_FILES_DIR = "/zentrix-test"


# The web build's play folder, the stats server and native program binaries, the output folder.
Context = namedtuple("Context", "play server zentrix out")


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def skip_unless_ready(play_dir):
    """Exits 77 (a skip in ctest) when there is no browser or no web build to test."""
    if not os.path.isfile(os.path.join(play_dir, "index.html")):
        print("SKIP: no web build in %s (index.html is missing): build it with scripts/web-build.sh "
              "or the commands in docs/web.md" % play_dir)
        sys.exit(SKIP)
    if not zentrix_browser.find_chromium():
        print("SKIP: no chromium on PATH (Debian's chromium, or ZENTRIX_CHROMIUM)")
        sys.exit(SKIP)


class Server:
    """The development stats server on a free loopback port, optionally serving /play/."""

    def __init__(self, binary, *args):
        self.process = subprocess.Popen([binary, "--port", "0", *args], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True,
                                        preexec_fn=zentrix_browser.die_with_parent)
        line = self.process.stdout.readline()
        if not line.startswith("listening on "):
            self.stop()
            raise Failure("the stats server did not start: %r" % line)
        self.port = int(line.split()[2])
        self.base = "http://127.0.0.1:%d" % self.port

    def requests(self):
        with urllib.request.urlopen(self.base + "/requests", timeout=10) as r:
            return json.loads(r.read())

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        if self.process.stdout:
            self.process.stdout.close()


def page_setup_script(arguments, files):
    """What runs in each document before the page's scripts: the program's command line,
    and the files written into its file system first thing (a preRun of the module the
    page defines as window.Module)."""
    return """(function () {
  window.zentrixArguments = %s;
  var files = %s, module;
  Object.defineProperty(window, "Module", { configurable: true, enumerable: true,
    get: function () { return module; },
    set: function (m) {
      module = m;
      if (!m || typeof m !== "object" || m.zentrixTestHooked) return;
      m.zentrixTestHooked = true;
      m.preRun = [].concat(m.preRun || [], [function () {
        Object.keys(files).forEach(function (path) {
          FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
          FS.writeFile(path, files[path]);
        });
      }]);
    } });
})();""" % (json.dumps([str(a) for a in arguments]), json.dumps(files or {}))


def summary(state):
    """The parts of a state line a failure message needs."""
    if not state:
        return "no state line"
    keys = ("frame", "gameState", "screens", "buttons", "score", "ballsInFlight", "isShooting", "rowsMoving",
            "screen")
    short = {k: state[k] for k in keys if k in state}
    if "rows" in state:
        short["rows"] = len(state["rows"])
    for k in ("ads", "consent", "oneMoreChance", "save"):
        if k in state:
            short[k] = state[k]
    return json.dumps(short)


class Game:
    def __init__(self, name, ctx, args=(), files=None, seed=5):
        self.name = name
        self.play_dir = ctx.play
        self.server_binary = ctx.server
        self.out_dir = ctx.out
        self.extra_args = list(args)
        self.files = {TEST_FILES_DIR + "/" + k: v for k, v in (files or {}).items()}
        self.seed = seed
        self.server = None
        self.browser = None
        self.last_state = None

    # -- start and stop --------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, error, trace):
        if kind is not None and self.browser is not None:
            # What the page showed when it failed, for whoever reads the failure.
            try:
                path = os.path.join(self.out_dir, "game-%s-failed.png" % self.name)
                self.browser.screenshot(path)
                print("the page at the failure:", path)
                print("its last console lines:\n  " + "\n  ".join(self.browser.console()[-15:]))
            except Exception:
                pass
        self.close()
        return False

    def base_arguments(self):
        """The seed and the server's addresses: what every run of a case shares."""
        base = self.server.base + "/"
        return ["--seed", str(self.seed), "--set", "urls.stats=" + base, "--set", "urls.consent=" + base]

    def arguments(self):
        return self.base_arguments() + self.extra_args

    def start(self):
        os.makedirs(self.out_dir, exist_ok=True)
        self.server = Server(self.server_binary, "--web-root", self.play_dir)
        self.browser = Browser()
        self.browser.start()
        self.browser.phone()
        self.browser.before_scripts(page_setup_script(self.arguments(), self.files))
        self.browser.navigate(self.server.base + "/play/", timeout=30)
        self.wait_started()

    def wait_started(self, timeout=30):
        try:
            self.browser.wait_for("typeof Module === 'object' && Module.calledRun === true", timeout,
                                  "the program to start (Module.calledRun)")
        except DriverError as error:
            # A page that stopped on an alert (the game's error box) answers nothing more.
            dialogs = [e["params"].get("message") for e in list(self.browser._events)
                       if e.get("method") == "Page.javascriptDialogOpening"]
            if dialogs:
                raise Failure("the program did not start; the page showed the alert %r" % dialogs[-1])
            raise error

    def close(self):
        if self.browser is not None:
            self.browser.close()
        if self.server is not None:
            self.server.stop()

    def file_path(self, name):
        """Where a file handed to the program in `files` is in its file system."""
        return TEST_FILES_DIR + "/" + name

    # -- the game -------------------------------------------------------------------

    def script(self, text, may_fail=False):
        """Runs automation script lines in the page; returns their output lines."""
        out = self.browser.evaluate("Module.zentrixScript(%s)" % json.dumps(text), timeout=30)
        lines = (out or "").splitlines()
        if lines and lines[-1].startswith("error:") and not may_fail:
            raise Failure("the script %r stopped: %s (the last state: %s)" % (text, lines[-1], summary(self.last_state)))
        return lines

    def state(self):
        lines = self.script("state")
        check(len(lines) == 1, "one state line, got %r" % lines)
        self.last_state = json.loads(lines[0])
        return self.last_state

    def wait_state(self, predicate, timeout, what, interval=0.1):
        """Waits until predicate(state) is true; returns that state."""
        deadline = time.monotonic() + timeout
        while True:
            state = self.state()
            if predicate(state):
                return state
            if time.monotonic() >= deadline:
                raise Failure("waited %.0f s for %s; the game showed: %s" % (timeout, what, summary(state)))
            time.sleep(interval)

    def wait_menu(self, timeout=30):
        return self.wait_state(lambda s: "mainMenu" in s.get("screens", []) and "PlayButton" in s.get("buttons", []),
                               timeout, "the main menu with its Play button")

    def click(self, button, timeout=10):
        """Clicks a button by its object name once it shows (the script's `click`)."""
        self.wait_state(lambda s: button in s.get("buttons", []), timeout, "the button " + button)
        self.script("click " + button)

    def css_point(self, x, y, state=None):
        """A point of the game's display (pixels, origin top left) in the page's CSS pixels."""
        state = state or self.last_state or self.state()
        width, height = state["screen"]
        view = self.browser.evaluate("[innerWidth, innerHeight]")
        return x * view[0] / width, y * view[1] / height

    def idle_for_aim(self, s):
        return (s.get("gameState") == "game" and not s.get("isShooting") and s.get("ballsInFlight") == 0
                and not s.get("rowsMoving") and "tutorial" not in s.get("screens", [])
                and s.get("ads", {}).get("showing") is None)

    def close_mid_game_ad(self, s):
        """A mid-game interstitial (its rule allows one after 90 s of play) is closed as a
        player closes it, once it may be; False while it shows."""
        if s.get("ads", {}).get("showing") != "interstitial":
            return True
        if "Ad/Close" in s.get("buttons", []):
            self.script("click Ad/Close", may_fail=True)
        return False

    def ready_to_aim(self, s):
        return self.close_mid_game_ad(s) and self.idle_for_aim(s)

    def fire_by_touch(self, angle_sign, timeout=30):
        """One volley fired by a finger drag above the launch line (aiming up and to one
        side), then waits for the turn to end: a higher score or game over. Returns the state."""
        before = self.wait_state(self.ready_to_aim, timeout, "the game waiting for a shot")
        view = self.browser.evaluate("[innerWidth, innerHeight]")
        cx, start_y = view[0] / 2, view[1] * 0.55
        end = (cx - angle_sign * view[0] * 0.06, view[1] * 0.30)
        self.browser.drag((cx, start_y), end, steps=8)
        return self.wait_turn_over(before, timeout)

    def fire_by_script(self, degrees, timeout=30):
        before = self.wait_state(self.ready_to_aim, timeout, "the game waiting for a shot")
        self.script("aim %g" % degrees)
        return self.wait_turn_over(before, timeout)

    def wait_turn_over(self, before, timeout):
        def over(s):
            if s.get("gameState") == "gameover" or (s.get("score", 0) > before["score"] and self.ready_to_aim(s)):
                return True
            return False
        return self.wait_state(over, timeout, "the volley to end (score above %s, or game over)" % before["score"])

    def start_game(self):
        self.wait_menu()
        self.click("PlayButton")
        self.click("TutorialCloseButton")
        return self.wait_state(self.idle_for_aim, 15, "the game ready for its first shot")

    def play_to_game_over(self, fire, most_turns=30):
        for turn in range(most_turns):
            state = fire(1 if turn % 2 else -1)
            if state["gameState"] == "gameover":
                return state
        raise Failure("no game over after %d volleys: %s" % (most_turns, summary(self.last_state)))

    def screenshot(self, name):
        path = os.path.join(self.out_dir, name)
        self.browser.screenshot(path)
        return path


# -- the native program's run, to compare with the page's ----------------------------------

def native_run(zentrix_binary, arguments, script_text, timeout=120):
    """The desktop program's headless run of `script_text`: its state lines."""
    with tempfile.TemporaryDirectory(prefix="zentrix-webtest-native-") as home:
        script = os.path.join(home, "script.txt")
        with open(script, "w") as f:
            f.write(script_text)
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"), HOME=home)
        run = subprocess.run([zentrix_binary, "--headless", "--data-dir", os.path.join(home, "data", "zentrix"),
                              *arguments, "--script", script], cwd=home, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=timeout)
        check(run.returncode == 0, "the native run failed (%d): %s" % (run.returncode, run.stderr[-2000:]))
        return [line for line in run.stdout.splitlines() if line.startswith("{")]


def first_difference(a, b, path=""):
    """The first key path where two JSON values differ, with both values, or None."""
    if isinstance(a, dict) and isinstance(b, dict):
        for key in list(a.keys()) + [k for k in b.keys() if k not in a]:
            if key not in a or key not in b:
                return "%s.%s: %s vs %s" % (path, key, json.dumps(a.get(key, "<missing>")),
                                            json.dumps(b.get(key, "<missing>")))
            found = first_difference(a[key], b[key], "%s.%s" % (path, key))
            if found:
                return found
        return None
    if isinstance(a, list) and isinstance(b, list):
        for i, (x, y) in enumerate(zip(a, b)):
            found = first_difference(x, y, "%s[%d]" % (path, i))
            if found:
                return found
        if len(a) != len(b):
            return "%s: %d items vs %d" % (path, len(a), len(b))
        return None
    if a != b or type(a) is not type(b):
        return "%s: %s vs %s" % (path or "(the line)", json.dumps(a), json.dumps(b))
    return None


# -- PNG pixels (no imaging library needed) ---------------------------------------------

def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB/RGBA PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is a PNG" % path)
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    check(depth == 8 and colour in (2, 6) and interlace == 0, "%s: an 8-bit RGB(A) PNG" % path)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows
