"""A small DevTools client that drives a headless Chromium like a phone.

    with Browser() as b:                 # starts chromium headless, a fresh profile
        b.phone()                        # 412x915 CSS pixels at 2.625, touch on
        b.before_scripts("window.zentrixArguments = ['--seed', '5']")  # each document, first
        b.navigate("http://127.0.0.1:PORT/play/")
        b.wait_for("typeof Module === 'object' && Module.calledRun === true", 20, "the game's start")
        b.drag((200, 700), (120, 300))   # a touch drag, in CSS pixels
        b.screenshot("shot.png")
        print(b.console())               # what the page wrote to its console

Every wait is bounded and ends in a DriverError that says what was awaited and the
page's last console lines; the browser (its whole process group) is killed when the
`with` ends, whatever happened. Chromium is the one on PATH, or the ZENTRIX_CHROMIUM
setting (an environment variable) names it.
"""

import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

try:
    import websocket  # Debian's python3-websocket
except ImportError:  # a Python of its own on PATH: Debian's packages are still there
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket

PHONE = {"width": 412, "height": 915, "scale": 2.625}
CONSOLE_KEPT = 5000


class DriverError(Exception):
    pass


def die_with_parent():
    """In a child before it runs: killed when the process that started it dies (a test
    killed by its time-out leaves no browser behind). Linux's prctl; elsewhere nothing."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except Exception:
        pass


def find_chromium():
    named = os.environ.get("ZENTRIX_CHROMIUM")
    if named:
        return named if os.access(named, os.X_OK) else None
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, chromium=None, start_timeout=30.0, call_timeout=30.0, gpu=False):
        self.chromium = chromium or find_chromium()
        # gpu: WebGL and the compositor on the GPU process (SwiftShader where there is no
        # GPU), as on a phone, instead of the software compositor reading WebGL's pixels
        # back every frame; for figures of the frame rate (bench/web_bench.py).
        self.gpu = gpu
        if not self.chromium:
            raise DriverError("no chromium found (install Debian's chromium or set ZENTRIX_CHROMIUM)")
        self.start_timeout = start_timeout
        self.call_timeout = call_timeout
        self._process = None
        self._profile = None
        self._ws = None
        self._session = None
        self._next_id = 0
        self._replies = {}
        self._lock = threading.Condition()
        self._console = []
        self._events = []
        self._reader = None
        self._closed = False
        self._received = {}  # request id -> bytes on the wire, while the network is watched

    # -- start and stop ------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        self._profile = tempfile.mkdtemp(prefix="zentrix-chromium-")
        args = [
            self.chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-default-browser-check", "--mute-audio", "--remote-debugging-port=0",
            "--user-data-dir=" + self._profile, "about:blank",
        ]
        # Chromium's sandbox cannot run as root; anyone else keeps it.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        if self.gpu:
            args[args.index("--disable-gpu")] = "--enable-unsafe-swiftshader"
        self._process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE, start_new_session=True,
                                         preexec_fn=die_with_parent)
        address = self._devtools_address()
        self._ws = websocket.create_connection(address, timeout=self.start_timeout, suppress_origin=True)
        self._ws.settimeout(None)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        pages = [t for t in self.send("Target.getTargets")["targetInfos"] if t["type"] == "page"]
        target = pages[0]["targetId"] if pages else self.send("Target.createTarget", url="about:blank")["targetId"]
        self._session = self.send("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page.enable", "Runtime.enable", "Log.enable"):
            self.call(domain)

    def _devtools_address(self):
        # Chromium writes "DevTools listening on ws://..." to its stderr once it listens.
        deadline = time.monotonic() + self.start_timeout
        seen = []
        fd = self._process.stderr.fileno()
        os.set_blocking(fd, False)
        buffer = b""
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                raise DriverError("chromium exited (%s) before it listened: %s"
                                  % (self._process.returncode, " | ".join(seen[-5:])))
            try:
                chunk = os.read(fd, 65536)
            except BlockingIOError:
                chunk = b""
            if not chunk:
                time.sleep(0.05)
                continue
            buffer += chunk
            *lines, buffer = buffer.split(b"\n")
            for raw in lines:
                line = raw.decode("utf-8", "replace").strip()
                seen.append(line)
                if line.startswith("DevTools listening on "):
                    # Its later messages are not read: send them nowhere so it never blocks.
                    threading.Thread(target=self._drain_stderr, daemon=True).start()
                    return line[len("DevTools listening on "):]
        raise DriverError("chromium did not listen within %.0f s: %s" % (self.start_timeout, " | ".join(seen[-5:])))

    def _drain_stderr(self):
        fd = self._process.stderr.fileno()
        os.set_blocking(fd, True)
        try:
            while os.read(fd, 65536):
                pass
        except OSError:
            pass

    def close(self):
        if self._closed:
            return
        self._closed = True
        if self._ws is not None:
            try:
                self._ws.close()
            except Exception:
                pass
        if self._process is not None and self._process.poll() is None:
            try:
                os.killpg(self._process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self._process is not None:
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
            # Its helpers (renderer, GPU, zygote) die with the group: wait for the last.
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                try:
                    os.killpg(self._process.pid, signal.SIGKILL)
                except (ProcessLookupError, PermissionError):
                    break
                time.sleep(0.02)
            if self._process.stderr:
                self._process.stderr.close()
        if self._profile:
            shutil.rmtree(self._profile, ignore_errors=True)

    # -- the protocol ----------------------------------------------------------------

    def _read(self):
        while True:
            try:
                message = json.loads(self._ws.recv())
            except Exception as error:  # closed, or the browser went
                with self._lock:
                    self._replies["closed"] = str(error) or "the connection closed"
                    self._lock.notify_all()
                return
            with self._lock:
                if "id" in message:
                    self._replies[message["id"]] = message
                else:
                    self._event(message)
                self._lock.notify_all()

    def _event(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self._console.append(text)
        elif method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            self._console.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            self._console.append("%s: %s" % (entry.get("level", "log"), entry.get("text", "")))
        elif method == "Network.loadingFinished":
            self._received[params.get("requestId")] = params.get("encodedDataLength", 0)
        else:
            self._events.append(message)
            del self._events[:-1000]
        del self._console[:-CONSOLE_KEPT]

    def send(self, method, session=None, wait=None, **params):
        """Sends one DevTools command and returns its result (DriverError on its error)."""
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self._ws.send(json.dumps(message))
        timeout = wait or self.call_timeout
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                if "closed" in self._replies:
                    raise DriverError("%s: the browser went away (%s)" % (method, self._replies["closed"]))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DriverError("%s: no answer within %.0f s%s" % (method, timeout,
                                                                       self._console_tail()))
                self._lock.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise DriverError("%s: %s" % (method, reply["error"].get("message", reply["error"])))
        return reply.get("result", {})

    def call(self, method, wait=None, **params):
        """A command to the page."""
        return self.send(method, session=self._session, wait=wait, **params)

    def _console_tail(self, n=10):
        with_lines = self._console[-n:]
        return "; the page's last console lines:\n  " + "\n  ".join(with_lines) if with_lines else ""

    # -- what a test does --------------------------------------------------------------

    def phone(self, landscape=False, width=None, height=None, scale=None):
        """The phone's viewport (CSS pixels) and pixel ratio, touch emulated."""
        w, h = width or PHONE["width"], height or PHONE["height"]
        if landscape:
            w, h = h, w
        self.call("Emulation.setDeviceMetricsOverride", width=w, height=h,
                  deviceScaleFactor=scale or PHONE["scale"], mobile=True,
                  screenOrientation={"type": "landscapePrimary" if landscape else "portraitPrimary",
                                     "angle": 90 if landscape else 0})
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.viewport = (w, h)

    def before_scripts(self, source):
        """Runs `source` in every document this page loads from now on (reloads too),
        before the document's own scripts."""
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def navigate(self, url, timeout=30.0):
        """Loads `url` and waits for its load event."""
        result = self.call("Page.navigate", wait=timeout, url=url)
        if result.get("errorText"):
            raise DriverError("navigating to %s: %s" % (url, result["errorText"]))
        self.wait_for("document.readyState === 'complete'", timeout, "the load of " + url)

    def reload(self, timeout=30.0):
        self.call("Page.reload", ignoreCache=False)
        time.sleep(0.1)
        self.wait_for("document.readyState === 'complete'", timeout, "the reload")

    def evaluate(self, expression, timeout=None, await_promise=True):
        """The value of a JavaScript expression in the page (a promise is awaited)."""
        wait = timeout or self.call_timeout
        result = self.call("Runtime.evaluate", wait=wait + 1, expression=expression, returnByValue=True,
                           awaitPromise=await_promise, userGesture=True, timeout=int(wait * 1000))
        if "exceptionDetails" in result:
            d = result["exceptionDetails"]
            raise DriverError("%s: %s" % (expression[:80], d.get("exception", {}).get("description", d.get("text"))))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout, what, interval=0.05):
        """Waits until `expression` is truthy; its last value is returned."""
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            try:
                value = self.evaluate(expression, timeout=max(1.0, min(10.0, deadline - time.monotonic())))
                if value:
                    return value
            except DriverError as error:  # the page may be between documents
                last_error = error
            if time.monotonic() >= deadline:
                raise DriverError("waited %.0f s for %s (%s)%s%s" % (
                    timeout, what, expression[:100], "; last error: %s" % last_error if last_error else "",
                    self._console_tail()))
            time.sleep(interval)

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def drag(self, start, end, steps=12, step_seconds=1 / 60):
        """A one-finger drag from `start` to `end` (CSS pixels), then the finger lifts."""
        self.touch("touchStart", *start)
        for i in range(1, steps + 1):
            time.sleep(step_seconds)
            self.touch("touchMove", start[0] + (end[0] - start[0]) * i / steps,
                       start[1] + (end[1] - start[1]) * i / steps)
        time.sleep(step_seconds)
        self.touch("touchEnd", *end)

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        time.sleep(1 / 30)
        self.touch("touchEnd", x, y)

    def click(self, x, y):
        """A mouse click (what a desktop browser's user does)."""
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def screenshot(self, path, scale=None):
        """Saves the viewport as a PNG at the device's pixels (or `scale` times the CSS
        pixels, e.g. 0.1 for a small copy to read pixels from); returns its size in bytes."""
        params = {"format": "png"}
        if scale:
            w, h = self.evaluate("[innerWidth, innerHeight]")
            params["clip"] = {"x": 0, "y": 0, "width": w, "height": h, "scale": scale}
        data = base64.b64decode(self.call("Page.captureScreenshot", **params)["data"])
        with open(path, "wb") as out:
            out.write(data)
        return len(data)

    def watch_network(self):
        """Counts the bytes the page receives from now on (as sent: compressed)."""
        self.call("Network.enable")
        self.call("Network.setCacheDisabled", cacheDisabled=True)
        with self._lock:
            self._received.clear()

    def received(self):
        """The bytes received since watch_network() and the number of responses."""
        with self._lock:
            return sum(self._received.values()), len(self._received)

    def metrics(self):
        """The page's performance metrics (JSHeapUsedSize, Nodes, ...) by name."""
        self.call("Performance.enable")
        return {m["name"]: m["value"] for m in self.call("Performance.getMetrics")["metrics"]}

    def console(self):
        """The page's console lines so far (messages, exceptions, the browser's log)."""
        with self._lock:
            return list(self._console)

    def wait_console(self, text, timeout, start=0):
        """Waits for a console line holding `text` (from line `start` on); returns it."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for line in self._console[start:]:
                    if text in line:
                        return line
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DriverError("waited %.0f s for a console line with %r%s" % (timeout, text, self._console_tail()))
                self._lock.wait(min(left, 0.2))
