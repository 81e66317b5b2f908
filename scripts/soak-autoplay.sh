#!/usr/bin/env bash
# Soak: the bot plays one game per seed, headless, each in its own temporary data
# directory, several at a time. Every game must end (game over) and every volley in it
# must end (the bot abandons a volley after 20 minutes of game time and exits 1).
#   scripts/soak-autoplay.sh [GAMES=1000] [JOBS=nproc] [BUILD=build/dev]
# Prints one line per failed seed and a closing "N passed, M failed"; exits 1 on a failure.
set -uo pipefail
cd "$(dirname "$0")/.."
GAMES="${1:-1000}"
JOBS="${2:-$(nproc 2>/dev/null || echo 2)}"
BUILD="${3:-build/dev}"
BIN="$BUILD/zentrix"
[[ -x "$BIN" ]] || { echo "soak-autoplay: $BIN not built" >&2; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
play() {
  local seed="$1" dir="$WORK/$1" out
  out="$("$BIN" --headless --autoplay 1 --seed "$seed" --data-dir "$dir" 2>/dev/null | grep '^{')"
  local rc=$?
  rm -rf "$dir"
  if [[ $rc -ne 0 || -z "$out" || "$out" == *'"stuck"'* ]]; then
    echo "FAIL seed $seed: ${out:-no game line}"
  else
    echo "ok $seed $out"
  fi
}
export -f play
export BIN WORK
seq 1 "$GAMES" | xargs -P "$JOBS" -I{} bash -c 'play {}' > "$WORK/results.txt"
passed=$(grep -c '^ok ' "$WORK/results.txt")
failed=$(grep -c '^FAIL ' "$WORK/results.txt")
grep '^FAIL ' "$WORK/results.txt"
# The longest volley and the most balls over all games.
grep '^ok ' "$WORK/results.txt" | sed 's/^ok [0-9]* //' |
  python3 -c 'import json,sys
g=[json.loads(l) for l in sys.stdin]
if g: print("games %d, longest volley %.2f s, most balls %d, highest score %d, mean cpu ms/frame %.4f" % (len(g), max(x["longestVolleySeconds"] for x in g), max(x["maxBalls"] for x in g), max(x["score"] for x in g), sum(x["cpuMsPerFrame"] for x in g)/len(g)))'
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
