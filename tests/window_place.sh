#!/bin/bash
# The window's place under a window manager with title bars (openbox, on the X server
# the caller provides: CTest runs it under xvfb-run): a stored place is where the window
# reopens, launch after launch, and full screen (F11) on then off leaves it where it was.
# Usage: window_place.sh <path-to-zentrix>
set -u
bin="${1:?usage: window_place.sh <path-to-zentrix>}"
if [ -z "${DISPLAY:-}" ]; then
    echo "window place: no DISPLAY (run under xvfb-run)" >&2
    exit 1
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrix-place-XXXXXX")"
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
    echo "window place: $*" >&2
    exit 1
}
openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
kill -0 "$wm" 2>/dev/null || fail "openbox did not start: $(cat "$work/wm.log")"

export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:fast_unwind_on_malloc=1"
store="$XDG_DATA_HOME/zentrix/prefs.sqlite3"
place() { sqlite3 "$store" "select value from prefs where key in ('windowX','windowY') order by key" | tr '\n' ' '; }
launch() { timeout -k 5 90 "$bin" "$@" >/dev/null 2>>"$work/err" || fail "zentrix exited with $?: $(tail -n 3 "$work/err")"; }

# A first launch makes the store; the place is then set away from the centre.
launch --frames 30
sqlite3 "$store" "update prefs set value=100 where key='windowX'; update prefs set value=300 where key='windowY'" ||
    fail "the window's place is not in the store"
for i in 1 2 3; do
    launch --frames 60
    [ "$(place)" = "100 300 " ] || fail "launch $i reopened at $(place)instead of 100 300"
done

# Full screen on, then off, during one launch.
"$bin" --frames 900 >/dev/null 2>>"$work/err" &
game=$!
win=""
for _ in $(seq 100); do
    win="$(xdotool search --name '^Zentrix$' 2>/dev/null | head -n 1)"
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || fail "no Zentrix window"
sleep 1.5
at() { xdotool getwindowgeometry "$win" | sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p'; }
before="$(at)"
xdotool key --window "$win" F11
sleep 1.5
xdotool key --window "$win" F11
sleep 2
after="$(at)"
wait "$game" || fail "the full-screen run exited with $?"
[ "$before" = "100,300" ] || fail "the window opened at $before instead of 100,300"
[ "$after" = "$before" ] || fail "full screen on and off moved the window from $before to $after"
[ "$(place)" = "100 300 " ] || fail "after full screen the stored place is $(place)"
echo "window place ok"
