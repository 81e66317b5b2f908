#!/usr/bin/env python3
"""The browser build's figures, measured in headless Chromium as a phone (412x915 at
2.625, touch), each beside its goal, over several runs (a fresh browser and profile
each: nothing cached, no saved game), as the median and the range of the runs:

  download     the bytes received (as sent: compressed) until the first frame;
               goal <= 3 MB
  first_frame  ms from the navigation (performance.now()'s origin) to the end of the
               first animation frame in which the page drew on its canvas (a WebGL
               draw or clear, or a 2D canvas image); goal <= 2000 ms
  frame_p99    the 99th percentile of the work on the page's thread per animation
               frame (performance.now() around every requestAnimationFrame callback
               of the tick, summed: the game's frame, the page's layout watch), over
               the frames while at least --balls balls are in flight; goal <= 8 ms.
               Beside it the frames per second reached meanwhile (goal 60), and
  frame_cpu_p99  the same frames' CPU time on the page's thread (DevTools trace:
               the FireAnimationFrame events' thread durations), which a loaded
               host inflates less than the wall time above
  memory       the WebAssembly memory (its buffer's bytes: what the module holds,
               grown or not) plus the JavaScript heap in use (DevTools
               Performance.getMetrics JSHeapUsedSize), the peak of the samples taken
               while the balls fly; goal <= 64 MB

The balls: the program's own command line and automation script, as any run of it:
`--seed 1 --set game.startBalls=600 --set game.shootInterval=0.016` (a new game's volley
is 600 balls, 62.5 a second whatever the frame rate) and, through the page's
Module.zentrixScript, `click PlayButton`, `click TutorialCloseButton` and `aim 60`
(some 110 balls fly at once for about 8 s: the frames are measured over --measure
seconds of them). The page is
instrumented from outside (DevTools Page.addScriptToEvaluateOnNewDocument, before its
scripts run): requestAnimationFrame and the canvas's draw calls are wrapped; the page
itself is the shipped one.

The native reference, in the same run: the native program headless with the same
command line and script (`--headless --screen 1081x2402`, the phone's canvas in device
pixels; a headless frame is not drawn): the CPU time per frame over the same frames
of the same volley, from two runs that stop before and after them.

    bench/web_bench.py [--runs N] [--server BIN --web-root DIR | --url URL]
                       [--balls N] [--start-balls B] [--interval S] [--aim DEG]
                       [--measure SECONDS] [--native BIN | --no-native]

Exits 1 when a median misses its goal, 2 when the figures cannot be taken.
Not a test: the figures depend on the machine and its load."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "browser"))
from zentrix_browser import Browser, DriverError  # noqa: E402

MB = 1024 * 1024
GOALS = {  # name: (goal, unit, scale from the measured unit)
    "download": (3 * MB, "MB", 1 / MB),
    "first_frame": (2000.0, "ms", 1),
    "frame_p99": (8.0, "ms", 1),
    "memory": (64 * MB, "MB", 1 / MB),
}

# Runs in the page before its own scripts. zentrixBench.ticks: [start ms, work ms] per
# animation frame tick (its callbacks summed), from `recording` on; firstFrameMs: the
# end of the first tick that drew on a canvas.
INSTRUMENT = r"""
(function () {
  var bench = window.zentrixBench = { firstFrameMs: null, draws: 0, recording: false, ticks: [] };
  function counted(proto, names) {
    if (!proto) return;
    names.forEach(function (name) {
      var f = proto[name];
      if (typeof f !== "function") return;
      proto[name] = function () { bench.draws++; return f.apply(this, arguments); };
    });
  }
  counted(window.WebGLRenderingContext && WebGLRenderingContext.prototype, ["drawArrays", "drawElements", "clear"]);
  counted(window.WebGL2RenderingContext && WebGL2RenderingContext.prototype, ["drawArrays", "drawElements", "clear"]);
  counted(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype, ["putImageData", "drawImage", "fillRect"]);
  var raf = window.requestAnimationFrame.bind(window);
  var lastStamp = null;
  window.requestAnimationFrame = function (callback) {
    return raf(function (stamp) {
      var draws = bench.draws, t0 = performance.now();
      try {
        callback(stamp);
      } finally {
        var t1 = performance.now();
        if (bench.recording) {
          if (stamp === lastStamp && bench.ticks.length) bench.ticks[bench.ticks.length - 1][1] += t1 - t0;
          else if (bench.ticks.length < 200000) bench.ticks.push([t0, t1 - t0]);
        }
        lastStamp = stamp;
        if (bench.firstFrameMs === null && bench.draws > draws) bench.firstFrameMs = t1;
      }
    });
  };
})();
"""

STATE = "JSON.parse(Module.zentrixScript('state').trim().split('\\n').pop())"
MEMORY = ("(typeof wasmMemory !== 'undefined' && wasmMemory ? wasmMemory.buffer.byteLength :"
          " typeof HEAP8 !== 'undefined' ? HEAP8.length : 0)")


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return None
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100))]


def traced_frames(b, timeout=20.0):
    """Ends the trace begun with Tracing.start; the page thread's CPU ms per animation
    frame tick (its FireAnimationFrame events' thread durations, back-to-back ones summed)."""
    b.send("Tracing.end")
    deadline = time.monotonic() + timeout
    while True:
        with b._lock:
            if any(m.get("method") == "Tracing.tracingComplete" for m in b._events):
                events = [e for m in b._events if m.get("method") == "Tracing.dataCollected"
                          for e in m["params"]["value"]]
                b._events[:] = [m for m in b._events if not m.get("method", "").startswith("Tracing.")]
                break
        if time.monotonic() > deadline:
            raise DriverError("the trace did not end within %.0f s" % timeout)
        time.sleep(0.1)
    fired = sorted((e for e in events if e.get("name") == "FireAnimationFrame" and e.get("ph") == "X"),
                   key=lambda e: e["ts"])
    ticks, end = [], None
    for e in fired:
        if end is not None and e["ts"] - end < 1000:  # the next callback of the same tick
            ticks[-1] += e.get("tdur", 0) / 1000.0
        else:
            ticks.append(e.get("tdur", 0) / 1000.0)
        end = e["ts"] + e.get("dur", 0)
    return ticks


def script(b, text):
    out = b.evaluate("Module.zentrixScript(%s)" % json.dumps(text))
    if "error" in out:
        raise DriverError("%s: %s" % (text, out.strip()))
    return out


def program_arguments(args):
    return ["--seed", "1", "--set", "game.startBalls=%d" % args.start_balls,
            "--set", "game.shootInterval=%g" % args.interval]


def serve(args):
    if args.url:
        return None, args.url
    index = os.path.join(args.web_root, "index.html")
    if not os.path.isfile(index):
        raise DriverError("no web build at %s (build it first: scripts/web-build.sh, or give --url)" % args.web_root)
    server = subprocess.Popen([args.server, "--port", "0", "--web-root", args.web_root], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    line = server.stdout.readline()
    if not line.startswith("listening on "):
        server.kill()
        raise DriverError("the stats server (%s) did not start" % args.server)
    return server, "http://127.0.0.1:%s/play/" % line.split()[2]


def one_run(args, url):
    """One fresh browser: the four figures, the fps and the balls seen."""
    figures = {}
    with Browser(call_timeout=args.timeout, gpu=not args.software_compositor) as b:
        b.phone()
        b.call("Page.addScriptToEvaluateOnNewDocument",
               source="window.zentrixArguments = %s;\n%s" % (json.dumps(program_arguments(args)), INSTRUMENT))
        b.watch_network()
        result = b.call("Page.navigate", url=url)
        if result.get("errorText"):
            raise DriverError("navigating to %s: %s" % (url, result["errorText"]))
        figures["first_frame"] = b.wait_for("window.zentrixBench && zentrixBench.firstFrameMs", args.timeout,
                                            "the first frame drawn")
        figures["download"] = b.received()[0]
        # Where the time to the first frame went: each file's arrival, main's start.
        arrivals = b.evaluate("performance.getEntriesByType('resource').map(function (e) {"
                              " return [e.name.split('/').pop(), e.responseEnd]; })") or []
        for name, at in arrivals:
            if name in ("zentrix.wasm", "zentrix.data"):
                figures[name.split(".")[1] + "_ms"] = at

        # The splash hands over to the menu; Play, the first game's tutorial closed,
        # then the volley, as a player does.
        buttons = "(typeof Module !== 'undefined' && Module.calledRun === true && %s.buttons || [])" % STATE
        b.wait_for("%s.indexOf('PlayButton') >= 0" % buttons, args.timeout, "the menu's Play button")
        script(b, "click PlayButton")
        b.wait_for("%s.indexOf('TutorialCloseButton') >= 0" % buttons, 10, "the tutorial")
        script(b, "click TutorialCloseButton")
        b.wait_for("%s.ammos === %d" % (STATE, args.start_balls), 5, "the first volley's balls")
        script(b, "aim %g" % args.aim)

        # Sample the balls in flight; record the frames from the first sample at
        # --balls or more until one below it (or --measure seconds).
        b.evaluate("zentrixBench.ticks = []; zentrixBench.recording = true")
        sample = "(function(){var s=%s; return [performance.now(), s.ballsInFlight, %s]})()" % (STATE, MEMORY)
        began = ended = None
        tracing = False
        peak_balls = 0
        peak_memory = 0
        deadline = time.monotonic() + args.timeout
        while time.monotonic() < deadline:
            now, balls, wasm = b.evaluate(sample)
            peak_balls = max(peak_balls, balls)
            if balls >= args.balls:
                if began is None:
                    began = now
                    b.send("Tracing.start", categories="devtools.timeline", transferMode="ReportEvents")
                    tracing = True
                heap = b.metrics().get("JSHeapUsedSize", 0)
                peak_memory = max(peak_memory, wasm + heap)
                if now - began >= args.measure * 1000:
                    ended = now
                    break
            elif began is not None:
                ended = now
                break
            time.sleep(0.1)
        ticks = b.evaluate("zentrixBench.recording = false, zentrixBench.ticks")
        cpu = traced_frames(b) if tracing else []
        figures["peak_balls"] = peak_balls
        if began is None or ended is None:
            raise DriverError("%d balls never flew at once (at most %d): give more --start-balls or another --aim"
                              % (args.balls, peak_balls))
        work = [w for t, w in ticks if began <= t <= ended]
        figures["frame_p99"] = percentile(work, 99)
        figures["frame_p50"] = percentile(work, 50)
        figures["frame_cpu_p99"] = percentile(cpu, 99)
        figures["frame_cpu_p50"] = percentile(cpu, 50)
        figures["fps"] = len(work) * 1000.0 / (ended - began) if ended > began else None
        figures["memory"] = peak_memory
    return figures


def run_native(args, home, lines):
    """Runs the native program headless with the script `lines`; (its state lines, CPU s)."""
    script = os.path.join(home, "script.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    data = os.path.join(home, "data")
    shutil.rmtree(data, ignore_errors=True)  # no saved game: the same start every time
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "xdg-data"),
               XDG_STATE_HOME=os.path.join(home, "xdg-state"))
    command = [args.native, "--headless", "--screen", "1081x2402", "--data-dir", data, "--script", script]
    with open(os.path.join(home, "out.txt"), "w+") as out:
        proc = subprocess.Popen(command + program_arguments(args), stdout=out, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            raise DriverError("the native program failed (%d): %s" % (proc.returncode, " ".join(command)))
        out.seek(0)
        states = [json.loads(line) for line in out if line.startswith("{")]
    return states, usage.ru_utime + usage.ru_stime


def native_reference(args, rounds):
    """The same game natively headless (the same command line, seed and script): the CPU
    time per frame while --balls or more fly, as the difference of two runs that end
    before and after those frames (the start and the volley's first frames cancel out);
    `rounds` such pairs. Returns ([ms a frame per round], frames, the balls at most)."""
    with tempfile.TemporaryDirectory(prefix="zentrix-webbench-") as home:
        # The frame the menu can start a game from (the splash first), then the frames in flight.
        states, _ = run_native(args, home, ["frames 1", "state"] * 900)
        start = next((i + 1 for i, s in enumerate(states) if "PlayButton" in s.get("buttons", [])), None)
        if start is None:
            raise DriverError("the native menu did not show within 900 frames")
        begin = ["frames %d" % start, "click PlayButton", "click TutorialCloseButton", "frames 5",
                 "aim %g" % args.aim]
        states, _ = run_native(args, home, begin + ["frames 1", "state"] * 1800)
        flying = [i + 1 for i, s in enumerate(states) if s.get("ballsInFlight", 0) >= args.balls]
        peak = max(s.get("ballsInFlight", 0) for s in states)
        if not flying:
            raise DriverError("%d balls never flew at once natively (at most %d)" % (args.balls, peak))
        first = flying[0]
        last = first
        while last + 1 in flying and last - first < args.measure * 60:
            last += 1
        frames = last - first
        if frames < 30:
            raise DriverError("%d balls flew natively for %d frames only" % (args.balls, frames))
        per_frame = []
        for _ in range(rounds):
            _, before = run_native(args, home, begin + ["frames %d" % first])
            _, after = run_native(args, home, begin + ["frames %d" % last])
            per_frame.append((after - before) * 1000.0 / frames)
    return per_frame, frames, peak


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None, None, None
    return statistics.median(values), min(values), max(values)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--server", default=os.path.join(HERE, "..", "build", "test", "zentrix-stats-server"))
    ap.add_argument("--web-root", default=os.path.join(HERE, "..", "build", "web", "play"))
    ap.add_argument("--url", help="a page served elsewhere (then --server and --web-root are not used)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--balls", type=int, default=100, help="the balls in flight the frames are measured with")
    ap.add_argument("--start-balls", type=int, default=600, help="the first volley's balls")
    ap.add_argument("--interval", type=float, default=0.016,
                    help="seconds between two balls of the volley (62.5 balls a second at any frame rate)")
    ap.add_argument("--aim", type=float, default=60, help="degrees from straight up (positive: left)")
    ap.add_argument("--measure", type=float, default=4.0, help="seconds of frames at most, per run")
    ap.add_argument("--native", default=os.path.join(HERE, "..", "build", "test", "zentrix"))
    ap.add_argument("--no-native", action="store_true")
    ap.add_argument("--software-compositor", action="store_true",
                    help="the tests' browser (--disable-gpu: WebGL read back every frame) instead of the GPU "
                         "process's compositor")
    ap.add_argument("--timeout", type=float, default=60.0)
    args = ap.parse_args()

    runs = []
    failed = 0
    server = None
    try:
        server, url = serve(args)
        for i in range(args.runs):
            # A run that fails (a page that stopped answering on a host this loaded) is
            # reported and left out; the others still count.
            try:
                figures = one_run(args, url)
            except DriverError as error:
                failed += 1
                print("run %d failed: %s" % (i + 1, str(error).split("; the page's last console lines")[0]),
                      flush=True)
                continue
            runs.append(figures)
            print("run %d: %s" % (i + 1, "  ".join("%s %s" % (k, fmt(k, v)) for k, v in figures.items())),
                  flush=True)
    except DriverError as error:
        print("web_bench: %s" % error, file=sys.stderr)
        return 2
    finally:
        if server:
            server.terminate()
            server.wait(timeout=10)

    native = None
    if not args.no_native:
        if os.access(args.native, os.X_OK):
            try:
                native = native_reference(args, max(1, min(args.runs, 3)))
            except DriverError as error:
                print("web_bench: native reference: %s" % error, file=sys.stderr)
        else:
            print("web_bench: no native program at %s (no native reference)" % args.native, file=sys.stderr)

    if args.runs and not runs:
        print("web_bench: every run failed", file=sys.stderr)
        return 2
    print()
    print("%d runs%s, median [min - max]; %d balls in flight (a first volley of %d, aimed %g deg)"
          % (len(runs), " (%d failed)" % failed if failed else "", args.balls, args.start_balls, args.aim))
    missed = False
    for name, (goal, unit, scale) in GOALS.items():
        med, lo, hi = spread([r.get(name) for r in runs])
        if med is None:
            print("%-12s not measured (goal <= %g %s)" % (name, goal * scale, unit))
            continue
        ok = med <= goal
        missed |= not ok
        print("%-12s %8.2f %s [%.2f - %.2f]  (goal <= %g %s)%s" % (
            name, med * scale, unit, lo * scale, hi * scale, goal * scale, unit, "" if ok else "  MISSED"))
    for name, note in (("frame_p50", ""), ("frame_cpu_p99", "  (goal <= 8 ms)"), ("frame_cpu_p50", "")):
        med, lo, hi = spread([r.get(name) for r in runs])
        if med is not None:
            print("%-13s%8.2f ms [%.2f - %.2f]%s%s" % (name, med, lo, hi, note,
                                                   "  MISSED" if note and med > GOALS["frame_p99"][0] else ""))
    wasm, data = spread([r.get("wasm_ms") for r in runs])[0], spread([r.get("data_ms") for r in runs])[0]
    if wasm is not None and data is not None:
        print("%-13s%8.0f ms (zentrix.wasm received), %.0f ms (zentrix.data received)" % ("arrivals", wasm, data))
    med, lo, hi = spread([r.get("fps") for r in runs])
    if med is not None:
        print("%-12s %8.1f    [%.1f - %.1f]  (goal 60)" % ("fps", med, lo, hi))
    if native:
        per_frame, frames, peak = native
        med, lo, hi = spread(per_frame)
        print("%-12s %8.2f ms [%.2f - %.2f]  (the native program headless, the same run: CPU ms a frame, "
              "the mean over %d frames with %d+ balls in flight, at most %d; not drawn)"
              % ("native", med, lo, hi, frames, args.balls, peak))
    return 1 if missed else 0


def fmt(name, value):
    if value is None:
        return "-"
    if name in ("download", "memory"):
        return "%.2fMB" % (value / MB)
    return "%.2f" % value if isinstance(value, float) else str(value)


if __name__ == "__main__":
    sys.exit(main())
