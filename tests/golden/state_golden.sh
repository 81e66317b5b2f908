#!/bin/sh
# The game's behaviour pinned down: a fixed script with a fixed seed must print the same
# `state` lines as the recorded ones, and two runs must print identical lines.
# Usage: state_golden.sh <path-to-zentrix> [--update]
# A change of behaviour made on purpose re-records the lines with:
#   tests/golden/state_golden.sh build/dev/zentrix --update
set -u
bin="${1:?usage: state_golden.sh <path-to-zentrix> [--update]}"
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/play.script"
golden="$here/play.state"
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrix-golden-XXXXXX")"
trap 'rm -rf "$work"' EXIT INT TERM

run() {
    XDG_STATE_HOME="$work/state" timeout -k 5 120 "$bin" --headless --data-dir "$work/data-$1" --seed 7 --script "$script" \
        >"$work/out-$1" 2>"$work/err-$1"
    rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "state golden: run $1 exited with $rc" >&2
        tail -n 5 "$work/err-$1" >&2
        exit 1
    fi
}

run 1
if [ "${2:-}" = "--update" ]; then
    cp "$work/out-1" "$golden"
    echo "state golden: recorded $(wc -l <"$golden") lines in $golden"
    exit 0
fi
run 2
if ! cmp -s "$work/out-1" "$work/out-2"; then
    echo "state golden: two runs with the same seed and script differ" >&2
    diff "$work/out-1" "$work/out-2" | head -n 20 >&2
    exit 1
fi
if ! cmp -s "$golden" "$work/out-1"; then
    echo "state golden: the state lines differ from $golden" >&2
    diff "$golden" "$work/out-1" | cut -c1-300 | head -n 20 >&2
    echo "(if the change of behaviour is meant, re-record: tests/golden/state_golden.sh <zentrix> --update)" >&2
    exit 1
fi
echo "state golden ok ($(wc -l <"$golden") lines)"
