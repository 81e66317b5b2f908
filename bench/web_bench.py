#!/usr/bin/env python3
"""The browser build's figures, measured in headless Chromium as a phone (412x915 at
2.625): the bytes downloaded (as sent, compressed) before the first frame, the time from
navigation to the first frame, the frame work's 99th percentile with balls in flight, and
the memory the page holds. Prints each figure beside its goal; exits 1 when one misses.

    bench/web_bench.py [--server BIN --web-root DIR | --url URL] [--first-frame EXPR]
                       [--frame-work EXPR] [--memory EXPR] [--settle SECONDS]

--first-frame   a JavaScript expression that is the first frame's time in ms after the
                navigation began once there is one (a true value that is not a number
                stands for "now")
--frame-work    an expression giving the recent frames' work in ms (an array), read after
                --setup EXPR has put the balls in flight and --settle seconds have passed
--memory        an expression giving the bytes the game's module holds (its heap);
                the JavaScript heap in use is added

Not a test: the figures depend on the machine and its load."""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "browser"))
from zentrix_browser import Browser, DriverError  # noqa: E402

GOALS = {
    "download": 3 * 1024 * 1024,  # bytes before the first frame
    "first_frame": 2000,  # ms after navigation
    "frame_p99": 8.0,  # ms of frame work with 100 balls in flight
    "memory": 64 * 1024 * 1024,  # bytes
}


def p99(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))] if ordered else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--server", default=os.path.join(HERE, "..", "build", "test", "zentrix-stats-server"))
    ap.add_argument("--web-root", default=os.path.join(HERE, "..", "build", "web", "play"))
    ap.add_argument("--url")
    ap.add_argument("--first-frame", default="window.zentrixFirstFrameMs")
    ap.add_argument("--setup", default="")
    ap.add_argument("--frame-work", default="")
    ap.add_argument("--memory", default="(typeof Module !== 'undefined' && Module.HEAP8) ? Module.HEAP8.length : 0")
    ap.add_argument("--settle", type=float, default=3.0)
    ap.add_argument("--timeout", type=float, default=30.0)
    args = ap.parse_args()

    server = None
    url = args.url
    if not url:
        if not os.path.isdir(args.web_root):
            print("web_bench: no web build at %s (build it first, or give --url)" % args.web_root, file=sys.stderr)
            return 2
        server = subprocess.Popen([args.server, "--port", "0", "--web-root", args.web_root], stdout=subprocess.PIPE,
                                  text=True)
        line = server.stdout.readline()
        if not line.startswith("listening on "):
            print("web_bench: the server did not start", file=sys.stderr)
            return 2
        url = "http://127.0.0.1:%s/play/" % line.split()[2]
    figures = {}
    try:
        with Browser(call_timeout=args.timeout) as b:
            b.phone()
            b.watch_network()
            b.call("Page.navigate", url=url)
            value = b.wait_for(args.first_frame, args.timeout, "the first frame")
            figures["first_frame"] = value if isinstance(value, (int, float)) and value is not True else \
                b.evaluate("performance.now()")
            figures["download"] = b.received()[0]
            if args.setup:
                b.evaluate(args.setup)
            time.sleep(args.settle)
            if args.frame_work:
                figures["frame_p99"] = p99(b.evaluate(args.frame_work) or [])
            heap = b.metrics().get("JSHeapUsedSize", 0)
            figures["memory"] = heap + (b.evaluate(args.memory) or 0)
    except DriverError as error:
        print("web_bench: %s" % error, file=sys.stderr)
        return 2
    finally:
        if server:
            server.terminate()
            server.wait(timeout=10)

    missed = False
    units = {"download": ("MB", 1 / 1048576), "first_frame": ("ms", 1), "frame_p99": ("ms", 1),
             "memory": ("MB", 1 / 1048576)}
    for name, goal in GOALS.items():
        unit, scale = units[name]
        if figures.get(name) is None:
            print("%-12s not measured (goal <= %.1f %s)" % (name, goal * scale, unit))
            continue
        ok = figures[name] <= goal
        missed |= not ok
        print("%-12s %8.2f %s  (goal <= %.1f %s)%s" % (name, figures[name] * scale, unit, goal * scale, unit,
                                                    "" if ok else "  MISSED"))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
