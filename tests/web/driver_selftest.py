#!/usr/bin/env python3
"""Checks the DevTools driver against a small page of its own, served by the development
server's /play/ (and a second server on another port for the cross-origin access check):
the phone's viewport, touch drags, a WebAssembly module streamed with its content type,
the cross-origin request with the game's header, screenshots at both orientations,
bounded waits that fail clearly, and the browser gone at the end.

    driver_selftest.py STATS_SERVER_BINARY OUTPUT_DIR
Exits 77 (skipped) when there is no chromium."""

import os
import shutil
import struct
import sys
import tempfile
import json

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "browser"))
import zentrix_browser  # noqa: E402
from zentrix_browser import Browser, DriverError  # noqa: E402
from webgame import Server, check  # noqa: E402  (the game tests' stats server and check)

# The smallest WebAssembly module: its magic and version.
EMPTY_WASM = b"\0asm\x01\0\0\0"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "a PNG"
    return struct.unpack(">II", head[16:24])


def main():
    binary, out = sys.argv[1], sys.argv[2]
    if not zentrix_browser.find_chromium():
        print("SKIP: no chromium on PATH (Debian's chromium, or ZENTRIX_CHROMIUM)")
        return 77
    os.makedirs(out, exist_ok=True)
    site = tempfile.mkdtemp(prefix="zentrix-driver-page-")
    shutil.copy(os.path.join(HERE, "driver_page", "index.html"), site)
    with open(os.path.join(site, "empty.wasm"), "wb") as f:
        f.write(EMPTY_WASM)
    page = Server(binary, "--web-root", site)
    other = Server(binary)
    browser = None
    try:
        with Browser() as browser:
            browser.phone()
            browser.navigate(page.base + "/play/")
            line = browser.wait_console("page ready", 10)
            check(line == "page ready 412x915@2.625", "the phone's viewport: " + line)
            check(browser.evaluate("'ontouchstart' in window && navigator.maxTouchPoints > 0"), "touch emulated")

            browser.drag((100, 800), (300, 200), steps=6)
            touches = browser.wait_for("touches.some(t => t[0] === 'end') && touches", 5, "the drag's touches")
            check(touches[0] == ["start", 100, 800], "the drag starts where asked: %s" % touches[:1])
            check(touches[-1] == ["end", 300, 200], "and ends there: %s" % touches[-1:])
            moves = [t for t in touches if t[0] == "move"]
            check(len(moves) == 6 and moves[-1] == ["move", 300, 200], "one move a step: %s" % moves)

            # A module streams only with the application/wasm type.
            check(browser.evaluate("WebAssembly.instantiateStreaming(fetch('empty.wasm')).then(() => true)") is True,
                  "the module streamed")

            # The access check from this page's origin to another server: the preflight of
            # its vd header answered, the answer readable, the header arrived.
            answer = browser.evaluate("access(%s)" % json.dumps(other.base))
            check(answer == {"isValidUser": True}, "the cross-origin access answer: %s" % answer)
            access = [r for r in other.requests() if r["kind"] == "access"]
            check(len(access) == 1 and access[0]["headers"].get("vd") == "true", "one access check: %s" % access)

            for name, landscape, size in (("portrait", False, (412, 915)), ("landscape", True, (915, 412))):
                browser.phone(landscape=landscape)
                browser.wait_for("innerWidth === %d && innerHeight === %d" % size, 5, name + " viewport")
                path = os.path.join(out, "driver-%s.png" % name)
                browser.screenshot(path)
                w, h = png_size(path)
                expected = (round(size[0] * 2.625), round(size[1] * 2.625))
                check(abs(w - expected[0]) <= 1 and abs(h - expected[1]) <= 1,
                      "%s screenshot at the device's pixels: %dx%d" % (name, w, h))

            # A wait that cannot end fails within its bound, naming what it waited for
            # and what the page said.
            try:
                browser.wait_for("window.neverSet === 1", 0.5, "a value never set")
                raise AssertionError("an endless wait returned")
            except DriverError as error:
                text = str(error)
                check("a value never set" in text and "page ready" in text, "a clear failure: " + text)
            pid, profile = browser._process.pid, browser._profile
        check(browser._process.poll() is not None, "the browser is gone after the with")
        check(not os.path.exists(profile), "its profile is removed")
        try:
            os.killpg(pid, 0)
            raise AssertionError("the browser's process group outlived the driver")
        except ProcessLookupError:
            pass
        print("driver self-test passed; screenshots in", out)
        return 0
    finally:
        page.stop()
        other.stop()
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
