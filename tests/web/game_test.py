#!/usr/bin/env python3
"""The game in a real browser: the web build served at /play/ by the development stats
server, played in headless Chromium as a phone (412x915 at 2.625, touch emulated).

    game_test.py CASE PLAY_DIR STATS_SERVER ZENTRIX OUT_DIR

CASE is one of the cases below (each a ctest entry of its own). Exits 77 (skipped) when
PLAY_DIR has no web build or there is no chromium."""

import json
import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webgame import Context, DriverError, Failure, Game, check, first_difference, native_run, read_png, skip_unless_ready, summary  # noqa: E402

DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")


def case_consent(ctx):
    """Load, splash, the consent page in its frame answered by a tap on its button, the
    menu; the answers are kept, so a reload asks no more."""
    with Game("consent", ctx, args=["--set", "standins.consent.dialogState=applies"]) as game:
        first = game.state()
        check("splash" in first["screens"], "the splash first: " + summary(first))
        check(game.browser.evaluate("getComputedStyle(document.getElementById('status')).display") == "none",
              "the loading note gone once the program runs")
        # The page opens in a frame of its own over the canvas, from the consent server.
        game.browser.wait_for(
            "(() => { const f = document.getElementById('zentrix-page-frame');"
            " return !!(f && f.contentDocument && f.contentDocument.readyState === 'complete'"
            " && f.contentDocument.getElementById('accept-all')); })()",
            20, "the consent page loaded in its frame with its Accept all button")
        src = game.browser.evaluate("document.getElementById('zentrix-page-frame').src")
        check(src.startswith(game.server.base + "/gdpr_consent_games_2/gdpr_consent_games.html?package_name="),
              "the frame shows the consent server's page: " + src)
        waiting = game.wait_state(lambda s: s["consent"]["page"] == "loaded", 10, "the consent page loaded")
        check(waiting["consent"]["ads"] is None and waiting["consent"]["analytics"] is None,
              "no answer before the player gives one: %s" % waiting["consent"])
        game.screenshot("game-consent.png")

        # A finger on the frame's "Accept all", where it is on the screen.
        x, y = game.browser.evaluate(
            "(() => { const f = document.getElementById('zentrix-page-frame').getBoundingClientRect();"
            " const b = document.getElementById('zentrix-page-frame').contentDocument"
            ".getElementById('accept-all').getBoundingClientRect();"
            " return [f.left + b.left + b.width / 2, f.top + b.top + b.height / 2]; })()")
        game.browser.tap(x, y)
        answered = game.wait_state(lambda s: s["consent"]["ads"] is not None and s["consent"]["page"] == "closed",
                                   10, "the page's answer to reach the game and the page to close")
        check(answered["consent"]["ads"] is True and answered["consent"]["analytics"] is True
              and answered["consent"]["saved"] is True, "Accept all: both yes, saved: %s" % answered["consent"])
        check(game.browser.evaluate("document.getElementById('zentrix-page-frame') === null"), "the frame is gone")
        menu = game.wait_menu()
        check(menu["chain"]["gdpr"] == "passedOn", "the ads start once the consent is known: %s" % menu["chain"])
        pages = [r for r in game.server.requests() if "gdpr_consent_games" in r.get("path", r.get("url", ""))]
        check(len(pages) == 1, "the consent page fetched once: %s" % pages)

        # Kept: once the browser holds the saved files, the next visit starts without the page.
        game.browser.wait_for(KEPT_IN_INDEXEDDB, 10, "the saved files in IndexedDB")
        game.browser.reload()
        game.wait_started()
        game.wait_menu()
        again = game.wait_state(lambda s: s["consent"]["dialogState"] == "applies" and s["consent"]["ads"] is not None,
                                15, "the consent known after the reload")
        check(again["consent"]["page"] == "closed" and again["consent"]["ads"] is True and again["consent"]["saved"],
              "after a reload the saved answers hold, no page: %s" % again["consent"])
        check(game.browser.evaluate("document.getElementById('zentrix-page-frame') === null"),
              "no consent frame after the reload")


def case_play(ctx):
    """A game played with finger drags to game over; the continue offer taken (its
    rewarded video watched to the end and closed), and the game goes on."""
    with Game("play", ctx, args=["--set", "standins.ads.adSeconds=1"]) as game:
        start = game.start_game()
        check(start["score"] == 1 and start["ammos"] == 1, "a new game: " + summary(start))
        over = game.play_to_game_over(game.fire_by_touch)
        check(over["score"] > start["score"] + 2, "several volleys fired by touch: " + summary(over))
        offer = game.wait_state(lambda s: "OneMoreChanceButton" in s["buttons"], 10, "the continue offer")
        check(offer["oneMoreChance"]["chancesLeft"] == 1, "one chance to take: %s" % offer["oneMoreChance"])

        game.script("click OneMoreChanceButton")
        watching = game.wait_state(lambda s: s["ads"]["showing"] == "rewarded", 10, "the rewarded video")
        check("Ad/Close" not in watching["buttons"], "no close button before the video's end")
        game.click("Ad/Close", timeout=15)
        back = game.wait_state(lambda s: s["ads"]["showing"] is None and s["gameState"] == "game", 10,
                               "the game after the video")
        check(back["oneMoreChance"]["chancesLeft"] == 0, "the chance used: %s" % back["oneMoreChance"])
        # The chance takes the two rows nearest the launch line (the lowest) away; the rest stay.
        kept = sorted(json.dumps(r, sort_keys=True) for r in sorted(offer["rows"], key=lambda r: r["y"])[2:])
        now = sorted(json.dumps(r, sort_keys=True) for r in back["rows"])
        check(now == kept, "the two nearest rows taken away, the others kept: %d rows of %d left, y %s (were %s)"
              % (len(now), len(offer["rows"]), [r["y"] for r in back["rows"]], [r["y"] for r in offer["rows"]]))
        check(back["score"] == over["score"], "the score kept: %s, was %s" % (back["score"], over["score"]))
        after = game.fire_by_touch(1)
        check(after["score"] == back["score"] + 1 or after["gameState"] == "gameover",
              "the game goes on: one more volley by touch: " + summary(after))


def case_ads(ctx):
    """The banner shown and taken away (the tutorial covers the game) and back; an
    interstitial at game over shown and closed by a tap on its close button."""
    remote = json.load(open(os.path.join(DATA_DIR, "remote_config.json")))
    remote.update({"first_inter_delay": "0", "inter_delay": "0"})
    with Game("ads", ctx, files={"remote.json": json.dumps(remote)},
              args=["--set", "standins.ads.adSeconds=1",
                    "--set", "standins.remoteConfig.source=/zentrix-test/remote.json"]) as game:
        game.wait_menu()
        game.click("PlayButton")
        tutorial = game.wait_state(lambda s: "tutorial" in s["screens"], 10, "the tutorial")
        check(tutorial["ads"]["banner"] is False, "no banner over the tutorial: %s" % tutorial["ads"])
        game.click("TutorialCloseButton")
        shown = game.wait_state(lambda s: s["ads"]["banner"], 10, "the banner")
        check("Ad/Banner" in shown["buttons"], "the banner on screen: %s" % shown["buttons"])
        time.sleep(0.1)  # drawn in the next frame
        game.screenshot("game-banner.png")
        check(banner_pixels(game) > 20, "the banner drawn at the bottom (%d light pixels)" % banner_pixels(game))
        game.click("TutorialButton")
        hidden = game.wait_state(lambda s: not s["ads"]["banner"], 10, "the banner taken away")
        check("Ad/Banner" not in hidden["buttons"], "no banner: %s" % hidden["buttons"])
        time.sleep(0.1)
        check(banner_pixels(game) == 0, "no banner drawn (%d light pixels at the bottom)" % banner_pixels(game))
        game.click("TutorialCloseButton")
        game.wait_state(lambda s: s["ads"]["banner"] and "Ad/Banner" in s["buttons"], 10, "the banner back")

        game.play_to_game_over(lambda side: game.fire_by_script(5 * side))
        game.click("GameOverButton")  # no continue: the interstitial's turn
        showing = game.wait_state(lambda s: s["ads"]["showing"] == "interstitial", 15, "the interstitial")
        check("Ad/Close" not in showing["buttons"], "no close button while the ad counts down")
        game.wait_state(lambda s: "Ad/Close" in s["buttons"], 10, "the ad's close button")
        time.sleep(0.1)  # drawn in the next frame
        game.screenshot("game-interstitial.png")
        # Closed the way a player does: a tap where the close button is drawn.
        game.browser.tap(*close_button_point(game))
        closed = game.wait_state(lambda s: s["ads"]["showing"] is None, 10, "the interstitial closed by a tap")
        check("gameOver" in closed["screens"], "the game-over screen after the ad: " + summary(closed))


def banner_pixels(game):
    """The light pixels of the banner's strip at the bottom of the screen (its ground is
    light, the game's and the strip's own are dark)."""
    small = os.path.join(game.out_dir, "game-ads-banner.png")
    game.browser.screenshot(small, scale=0.25)
    w, h, rows = read_png(small)
    return sum(1 for y in range(int(h * 0.96), h) for px in rows[y] if min(px) >= 200)


def close_button_point(game):
    """Where the full-screen ad's close button shows, in CSS pixels: found on the screen as
    a player finds it, the light tile in the top right corner over the ad's dark ground
    (its card, also light, starts lower)."""
    small = os.path.join(game.out_dir, "game-ads-find.png")
    game.browser.screenshot(small, scale=0.25)
    w, h, rows = read_png(small)
    tile = [(x, y) for y in range(int(h * 0.15)) for x in range(w // 2, w) if min(rows[y][x]) >= 235]
    check(len(tile) >= 4, "a close tile drawn in the ad's top right corner (%d light pixels)" % len(tile))
    view = game.browser.evaluate("[innerWidth, innerHeight]")
    x = sum(p[0] for p in tile) / len(tile) + 0.5
    y = sum(p[1] for p in tile) / len(tile) + 0.5
    return x * view[0] / w, y * view[1] / h


def case_reload(ctx):
    """The tab reloaded mid-game: the game comes back with the same rows and score, read
    from what the page kept in IndexedDB."""
    with Game("reload", ctx) as game:
        game.start_game()
        for side in (-1, 1, -1):
            played = game.fire_by_touch(side)
        check(played["gameState"] == "game", "still playing after three volleys: " + summary(played))
        # A brick broken by the last volley shows its break for a moment (life 0); the saved
        # game holds what is left, so the rows are compared once it is gone.
        game.wait_state(lambda s: not any(o["type"] == "BRICK" and o["life"] <= 0 for r in s["rows"] for o in r["objects"]),
                        10, "the broken bricks gone")
        # Each completed turn is saved and synced to IndexedDB: wait until the browser's copy
        # of every file in the game's folder is the same as the program's.
        game.browser.wait_for(KEPT_IN_INDEXEDDB, 10, "the saved files in IndexedDB")
        before = game.state()
        check(before["rows"], "rows to compare")
        game.browser.reload()
        game.wait_started()
        back = game.wait_state(lambda s: s.get("gameState") == "game" and s.get("rows"), 20,
                               "the saved game back after the reload")
        difference = first_difference(before["rows"], back["rows"], "rows")
        check(difference is None, "the rows after the reload differ first at %s;\n  before: %s\n  after:  %s"
              % (difference, json.dumps(before["rows"]), json.dumps(back["rows"])))
        check(back["score"] == before["score"], "the score after the reload: %s, was %s"
              % (back["score"], before["score"]))


# True once IndexedDB holds every file under the module's data home byte for byte.
KEPT_IN_INDEXEDDB = """new Promise(resolve => {
  const home = "/home/web_user/.local/share";
  const files = {};
  (function walk(dir) {
    for (const name of FS.readdir(dir)) {
      if (name === "." || name === "..") continue;
      const path = dir + "/" + name, st = FS.stat(path);
      if (FS.isDir(st.mode)) walk(path); else files[path] = FS.readFile(path);
    }
  })(home);
  const open = indexedDB.open(home);
  open.onerror = () => resolve(false);
  open.onsuccess = () => {
    const db = open.result;
    const get = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA");
    const paths = Object.keys(files);
    if (!paths.some(p => p.endsWith("prefs.sqlite3"))) { db.close(); return resolve(false); }
    let left = paths.length, same = true;
    for (const p of paths) {
      const r = get.get(p);
      r.onsuccess = () => {
        const kept = r.result && r.result.contents;
        const now = files[p];
        if (!kept || kept.length !== now.length || kept.some((v, i) => v !== now[i])) same = false;
        if (--left === 0) { db.close(); resolve(same); }
      };
      r.onerror = () => { same = false; if (--left === 0) { db.close(); resolve(false); } };
    }
  };
})"""


DETERMINISM_SCRIPT = """frames 400
state
click PlayButton
frames 30
state
click TutorialCloseButton
frames 30
""" + "".join("aim %d\nframes 40\nstate\nframes 400\nstate\n" % a for a in (-35, 20, -52, 63, 5, -18, 12, -40))


def case_determinism(ctx):
    """The same seed and script give the same state lines in the page as in the native
    headless program, line by line."""
    # The remote values from the shipped file on both sides: the page's server points the
    # page at its own copy over http, whose answer arrives after the script has run.
    common = ["--set", "standins.ads.adSeconds=1", "--set", "standins.remoteConfig.source=data/remote_config.json"]
    with Game("determinism", ctx, seed=11, files={"script.txt": DETERMINISM_SCRIPT},
              args=["--headless", *common, "--script", "/zentrix-test/script.txt"]) as game:
        # A headless run does all of its script inside main: once the program has started,
        # its lines are written; a marker after them says the console has them all.
        game.browser.evaluate("console.log('zentrix-test: end of the run')")
        game.browser.wait_console("zentrix-test: end of the run", 10)
        console = game.browser.console()
        page = [line for line in console if line.startswith("{")]
        # The program's own errors start with its name (a script error names its line).
        errors = [line for line in console if line.startswith("zentrix:") or line.startswith("exception:")]
        check(not errors, "the page's headless run stopped: %s" % errors)
        # The same command line for the desktop program, against the same server.
        native = native_run(ctx.zentrix, game.base_arguments() + common, DETERMINISM_SCRIPT)
    for name, lines in (("native", native), ("page", page)):
        with open(os.path.join(ctx.out, "determinism-%s.txt" % name), "w") as f:
            f.write("\n".join(lines) + "\n")
    expected = DETERMINISM_SCRIPT.count("state")
    check(len(native) == expected, "the native run wrote %d state lines of %d" % (len(native), expected))
    check(len(page) == len(native), "the page wrote %d state lines, the native run %d" % (len(page), len(native)))
    for number, (mine, theirs) in enumerate(zip(page, native), 1):
        if mine != theirs:
            where = first_difference(json.loads(theirs), json.loads(mine))
            raise Failure("state line %d of %d differs first at %s (native vs page); both runs are in %s"
                          % (number, len(native), where, ctx.out))


def case_screenshots(ctx):
    """What a phone shows, upright and turned: the canvas fills the viewport at the
    device's pixels, and a landscape phone shows the portrait column between bars."""
    with Game("screenshots", ctx) as game:
        for name, landscape, view in (("portrait", False, (412, 915)), ("landscape", True, (915, 412))):
            game.browser.phone(landscape=landscape)
            game.browser.wait_for("innerWidth === %d && innerHeight === %d" % view, 5, name + " viewport")
            device = (round(view[0] * 2.625), round(view[1] * 2.625))
            state = game.wait_state(
                lambda s: "mainMenu" in s["screens"] and all(abs(a - b) <= 1 for a, b in zip(s["screen"], device)),
                30, "the menu drawn at the %s display's %dx%d pixels" % (name, *device))
            box = game.browser.evaluate(
                "(() => { const c = document.getElementById('canvas'), r = c.getBoundingClientRect();"
                " return [r.left, r.top, r.width, r.height, c.width, c.height]; })()")
            check(box[:4] == [0, 0, view[0], view[1]], "%s: the canvas's CSS box is the viewport: %s" % (name, box))
            check(abs(box[4] - device[0]) <= 1 and abs(box[5] - device[1]) <= 1,
                  "%s: the canvas has the device's pixels %s: %s" % (name, device, box[4:]))
            time.sleep(0.3)  # a frame or two at the new size
            path = game.screenshot("game-%s.png" % name)
            print("screenshot:", path, state["screen"])
            small = os.path.join(game.out_dir, "game-%s-small.png" % name)
            game.browser.screenshot(small, scale=0.1)
            w, h, rows = read_png(small)
            check_column(name, w, h, rows, landscape)


def check_column(name, w, h, rows, landscape):
    """The game is drawn; upright it uses the whole width, turned it is the portrait column
    (9:16) in the middle, the bars beside it one plain colour."""
    colours = {px for row in rows for px in row}
    check(len(colours) > 8, "%s: the game is drawn (%d colours)" % (name, len(colours)))
    bar = rows[0][0]
    drawn = [x for row in rows for x, px in enumerate(row) if max(abs(a - b) for a, b in zip(px, bar)) > 12]
    left, right = min(drawn), max(drawn)
    if not landscape:
        check(left <= w * 0.05 and right >= w * 0.95, "%s: the game spans the width: x %d..%d of %d"
              % (name, left, right, w))
        return
    column = h * 9 / 16
    edges = ((w - column) / 2, (w + column) / 2)
    check(edges[0] - 1.5 <= left and right <= edges[1] + 1.5,
          "%s: the game inside the centred column x %.1f..%.1f of %d, drawn at %d..%d" % (name, *edges, w, left, right))
    check(right - left >= column * 0.85, "%s: the column is as wide as the portrait shape: %d..%d, %.1f wide"
          % (name, left, right, column))
    check(abs((left + right) / 2 - (w - 1) / 2) <= 1.5, "%s: the column is centred: drawn at %d..%d of %d"
          % (name, left, right, w))


CASES = {
    "consent": case_consent,
    "play": case_play,
    "ads": case_ads,
    "reload": case_reload,
    "determinism": case_determinism,
    "screenshots": case_screenshots,
}


def main():
    if len(sys.argv) != 6 or sys.argv[1] not in CASES:
        print(__doc__)
        print("cases:", ", ".join(CASES))
        return 2
    # A time-out's SIGTERM ends the case through its `with` blocks: browser and server go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAILED (%s): stopped by SIGTERM" % sys.argv[1]))
    case = sys.argv[1]
    play, server_binary, zentrix, out = (os.path.abspath(a) for a in sys.argv[2:])
    skip_unless_ready(play)
    try:
        CASES[case](Context(play, server_binary, zentrix, out))
    except (Failure, DriverError) as failure:
        print("FAILED (%s): %s" % (case, failure))
        return 1
    print("passed:", case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
