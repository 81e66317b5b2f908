#!/bin/sh
# Opens the real window under the X server the caller provides (CTest runs it under
# xvfb-run), runs 180 frames and expects a clean exit.
# Usage: window_smoke.sh <path-to-zentrix>
set -u
bin="${1:?usage: window_smoke.sh <path-to-zentrix>}"
if [ -z "${DISPLAY:-}" ]; then
    echo "window smoke: no DISPLAY (run under xvfb-run)" >&2
    exit 1
fi
data_dir="$(mktemp -d "${TMPDIR:-/tmp}/zentrix-smoke-XXXXXX")"
trap 'rm -rf "$data_dir"' EXIT INT TERM
# No sound card on test machines: let SDL use its silent driver. The X and GL
# client libraries keep allocations for the life of the process; leak checking of
# the window run is left to the unit tests.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:fast_unwind_on_malloc=1" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" XDG_DATA_HOME="$data_dir" XDG_STATE_HOME="$data_dir/state" timeout -k 5 90 "$bin" --frames 180
rc=$?
if [ "$rc" -ne 0 ]; then
    echo "window smoke: zentrix exited with $rc" >&2
    exit 1
fi
# The window reopens at its last size: resized by a script, then opened again.
run() {
    printf '%s\n' "$@" | ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:fast_unwind_on_malloc=1" \
        SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" XDG_DATA_HOME="$data_dir" XDG_STATE_HOME="$data_dir/state" timeout -k 5 90 "$bin" --script -
}
run "resize 420 700" "frames 30" "quit" >/dev/null || { echo "window smoke: the resize run failed" >&2; exit 1; }
state="$(run "frames 5" "state" "quit")" || { echo "window smoke: the reopen run failed" >&2; exit 1; }
case "$state" in
    *'"screen":[420,700]'*) ;;
    *) echo "window smoke: the window did not reopen at 420x700: $state" >&2; exit 1 ;;
esac
echo "window smoke ok"
