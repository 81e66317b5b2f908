#!/usr/bin/env bash
# Makes the screenshots in docs/screenshots/: the main menu, a game with the aim guide,
# the shop with the banner, the game-over screen and the consent page, each at
# 1080x1920, 450x800 and 1920x1080, headless, through the program's automation script.
#   scripts/screenshots.sh [path-to-zentrix]   (default: build/test/zentrix, else build/release/zentrix)
# The consent page is served by the development stats server next to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${1:-}"
if [[ -z "$BIN" ]]; then
  for b in build/test/zentrix build/release/zentrix; do [[ -x "$b" ]] && BIN="$b" && break; done
fi
[[ -n "$BIN" && -x "$BIN" ]] || { echo "screenshots.sh: no zentrix program (build it first, e.g. ./test.sh)" >&2; exit 2; }
SERVER="$(dirname "$BIN")/zentrix-stats-server"
[[ -x "$SERVER" ]] || SERVER="build/test/zentrix-stats-server"
[[ -x "$SERVER" ]] || { echo "screenshots.sh: no zentrix-stats-server next to $BIN (it serves the consent page)" >&2; exit 2; }
OUT=docs/screenshots
mkdir -p "$OUT"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/zentrix-shots-XXXXXX")"
SERVER_PID=""
cleanup() {
  [[ -n "$SERVER_PID" ]] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# The development server on a free loopback port, for the consent page.
"$SERVER" --port 0 >"$WORK/server.out" 2>"$WORK/server.err" &
SERVER_PID=$!
PORT=""
for _ in $(seq 1 100); do
  PORT="$(sed -n 's/^listening on \([0-9]*\).*/\1/p' "$WORK/server.out" | head -n 1)"
  [[ -n "$PORT" ]] && break
  sleep 0.1
done
[[ -n "$PORT" ]] || { echo "screenshots.sh: the stats server did not start" >&2; cat "$WORK/server.err" >&2; exit 1; }
URL="http://127.0.0.1:$PORT/"

for SIZE in 1080x1920 450x800 1920x1080; do
  W="${SIZE%x*}"
  H="${SIZE#*x}"
  # Menu, then a game: the aim guide, then steep volleys until the game is over (this
  # seed loses at the eighth), its "continue?" declined; then the shop from the
  # game-over screen, when the banner (which loads some seconds after the launch) is up.
  {
    echo "seconds 9"
    echo "screenshot $WORK/menu-$SIZE.png"
    echo "click PlayButton"
    echo "seconds 3"
    echo "click TutorialCloseButton"
    echo "seconds 3"
    # The finger held up and to the right: the aim guide; let go below the launch
    # line, which fires nothing.
    echo "press $((W * 85 / 100)) $((H * 55 / 100))"
    echo "frames 40"
    echo "screenshot $WORK/game-$SIZE.png"
    echo "move $((W / 2)) $((H - 2))"
    echo "frames 1"
    echo "release $((W / 2)) $((H - 2))"
    echo "frames 30"
    for i in $(seq 1 7); do echo "aim $(( (i % 5) * 7 - 14 ))"; echo "seconds 10"; done
    echo "aim 0"
    echo "seconds 4"
    echo "click GameOverButton"
    echo "seconds 12"
    echo "screenshot $WORK/gameover-$SIZE.png"
    echo "click BallShopButton"
    echo "seconds 2"
    echo "screenshot $WORK/shop-$SIZE.png"
  } >"$WORK/play-$SIZE.txt"
  "$BIN" --headless --data-dir "$WORK/data-play-$SIZE" --seed 3 --screen "$SIZE" \
    --script "$WORK/play-$SIZE.txt" >"$WORK/play-$SIZE.out" 2>"$WORK/play-$SIZE.err" ||
    { echo "screenshots.sh: the game run at $SIZE failed:" >&2; grep -v '^\[info\]' "$WORK/play-$SIZE.err" | tail -n 5 >&2; exit 1; }

  # The consent page, as a first launch where consent applies meets it.
  printf 'seconds 9\nscreenshot %s\n' "$WORK/consent-$SIZE.png" >"$WORK/consent-$SIZE.txt"
  "$BIN" --headless --data-dir "$WORK/data-consent-$SIZE" --seed 3 --screen "$SIZE" \
    --set standins.consent.dialogState=applies --set standins.consent.autoAnswer=off \
    --set "urls.consent=$URL" --set "urls.stats=$URL" \
    --script "$WORK/consent-$SIZE.txt" >"$WORK/consent-$SIZE.out" 2>"$WORK/consent-$SIZE.err" ||
    { echo "screenshots.sh: the consent run at $SIZE failed:" >&2; grep -v '^\[info\]' "$WORK/consent-$SIZE.err" | tail -n 5 >&2; exit 1; }
  for shot in menu game shop gameover consent; do
    cp "$WORK/$shot-$SIZE.png" "$OUT/$shot-$SIZE.png"
  done
done
echo "screenshots.sh: $(ls "$OUT"/*.png | wc -l) screenshots in $OUT"
