#!/bin/bash
# The mouse across a mid-game ad break in the real window, under a window manager with
# title bars (openbox, on the X server the caller provides: CTest runs it under
# xvfb-run). The program's data with the mid-game interstitial after every volley;
# a saved game resumes straight into play.
#  1. (the test ad closes by itself) a drag pressed and released within the "AD BREAK"
#     countdown fires nothing; a press during the countdown held through the ad aims
#     once the break is over and its release fires.
#  2. (the window's own test ad: closed with its X) the drag pressed right after the
#     click on the X fires.
# Usage: window_adbreak.sh <path-to-zentrix>
set -u
bin="${1:?usage: window_adbreak.sh <path-to-zentrix>}"
src="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
    echo "window ad break: no DISPLAY (run under xvfb-run)" >&2
    exit 1
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrix-adbreak-XXXXXX")"
wm=""
game=""
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
    echo "window ad break: $*" >&2
    [ -f "$work/out" ] && echo "last state: $(tail -n 1 "$work/out" | cut -c1-600)" >&2
    exit 1
}
openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
kill -0 "$wm" 2>/dev/null || fail "openbox did not start: $(cat "$work/wm.log")"

# The shipped data, with the mid-game rule letting an interstitial follow every volley.
cp -r "$src/data" "$work/data"
sed -i 's/"delayBetweenAds": 90,/"delayBetweenAds": 0,/' "$work/data/ads.json"
grep -q '"delayBetweenAds": 0,' "$work/data/ads.json" || fail "the mid-game rule is not in data/ads.json as expected"
export ZENTRIX_DATA_DIR="$work/data" XDG_DATA_HOME="$work/home" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:fast_unwind_on_malloc=1"
store="$XDG_DATA_HOME/zentrix/prefs.sqlite3"
# One row of sturdy bricks high up: several volleys before the game could end.
save='{"score":3,"balls":1,"coins":0,"pointerPosX":0.0,"data":[{"blocks":[{"hp":99,"isDouble":false,"posx":0.0,"type":0}],"posy":0.46}]}'

# Polls the state while the mouse plays; the program quits when the script runs out.
{
    for _ in $(seq 1600); do printf 'seconds 0.05\nstate\n'; done
} >"$work/script"
state() { tail -n 1 "$work/out" 2>/dev/null | grep '}$'; }
# until PATTERN... [SECONDS]: waits for a state line matching every pattern.
until_state() {
    local seconds=20 patterns=()
    for a in "$@"; do
        case "$a" in [0-9]*) seconds="$a" ;; *) patterns+=("$a") ;; esac
    done
    local end=$((SECONDS + seconds)) s ok p
    while [ "$SECONDS" -lt "$end" ]; do
        kill -0 "$game" 2>/dev/null || fail "zentrix ended: $(tail -n 3 "$work/err")"
        s="$(state)"
        ok=1
        for p in "${patterns[@]}"; do
            case "$s" in *$p*) ;; *) ok=0 ;; esac
        done
        [ "$ok" = 1 ] && return 0
        sleep 0.03
    done
    return 1
}
at() { xdotool mousemove --window "$win" "$1" "$2"; }
# drag X0 X1 Y: pressed at X0, moved in steps to X1, released there.
drag() {
    at "$1" "$3"
    xdotool mousedown 1
    glide "$1" "$2" "$3"
    xdotool mouseup 1
}
glide() {
    local x="$1" step=$(((${2} - ${1}) / 8))
    for _ in 1 2 3 4 5 6 7 8; do
        x=$((x + step))
        at "$x" "$3"
        sleep 0.03
    done
}
READY='"gameState":"game"'
IDLE='"ballsInFlight":0,'
COUNTDOWN='"timeScale":0.0,'
launch() {
    rm -rf "$XDG_DATA_HOME"
    timeout -k 5 90 "$bin" --frames 30 "$@" >/dev/null 2>"$work/err" || fail "the first launch exited with $?: $(tail -n 3 "$work/err")"
    sqlite3 "$store" "insert or replace into prefs values('save','string','$save');
                      insert or replace into prefs values('zentrix_TUTORIALSHOWN','int',1)" ||
        fail "the store cannot take the saved game"
    : >"$work/out"
    timeout -k 5 150 "$bin" --script "$work/script" "$@" >"$work/out" 2>"$work/err" &
    game=$!
    win=""
    for _ in $(seq 100); do
        win="$(xdotool search --name '^Zentrix$' 2>/dev/null | head -n 1)"
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no Zentrix window"
    until_state "$READY" '"rowsMoving":false' "$IDLE" '"type":"interstitial","name":"","status":"loaded"' 40 ||
        fail "the saved game did not resume with the interstitial loaded"
    # A volley; the ad break follows its end.
    drag 225 180 400
    until_state '"ballsInFlight":[1-9]' 5 || fail "the first volley did not fire"
    until_state "$COUNTDOWN" '"showing":null' 20 || fail "no ad-break countdown after the volley"
}
quit() {
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null
    game=""
}

# 1. The test ad closes by itself.
launch --set standins.ads.autoClose=on --set standins.ads.adSeconds=1
drag 200 260 400
sleep 0.2
at 225 420
xdotool mousedown 1
glide 225 185 420
until_state '"showing":"interstitial"' 10 || fail "the ad did not show after the countdown"
until_state '"timeScale":1.0,' '"showing":null' 10 || fail "the break did not end"
sleep 0.3
case "$(state)" in
    *'"isShooting":false,'*"$IDLE"*) ;;
    *) fail "a drag within the countdown, or a finger still held, fired" ;;
esac
glide 185 265 380
xdotool mouseup 1
until_state '"ballsInFlight":[1-9]' 5 || fail "the finger put down during the countdown fired nothing once the break was over"
quit

# 2. The ad waits for its X (top right, 110 canvas units in from each edge of 1080 wide).
launch --set standins.ads.adSeconds=1
until_state '"Ad/Close"' 15 || fail "the test ad's X did not show"
width="$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
off=$((110 * width / 1080))
at $((width - off)) "$off"
xdotool click 1
until_state '"showing":null' 5 || fail "the click on the X did not close the ad"
drag 225 185 400
until_state '"ballsInFlight":[1-9]' 5 || fail "the drag right after closing the ad fired nothing"
quit
echo "window ad break ok"
