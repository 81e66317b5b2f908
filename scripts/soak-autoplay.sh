#!/usr/bin/env bash
# Soak: the bot plays one game per seed, headless, each in its own temporary data
# directory, several at a time. Every game must end (game over) and every volley in it
# must end (the bot abandons a volley after 20 minutes of game time and exits 1); a
# run that has not ended after GAME_TIMEOUT seconds of wall time (default 3600: a game
# takes seconds, minutes on a host loaded many times over) fails too.
#   scripts/soak-autoplay.sh [GAMES=1000] [JOBS=nproc] [BUILD=build/dev]
#   FIRST=N starts at seed N (the seeds are FIRST .. FIRST+GAMES-1).
# Prints one line per failed seed and a closing summary with "N passed, M failed";
# exits 1 on a failure, 2 when the program is not built.
set -uo pipefail
cd "$(dirname "$0")/.."
GAMES="${1:-1000}"
JOBS="${2:-$(nproc 2>/dev/null || echo 2)}"
BUILD="${3:-build/dev}"
FIRST="${FIRST:-1}"
GAME_TIMEOUT="${GAME_TIMEOUT:-3600}"
BIN="$BUILD/zentrix"
[[ -x "$BIN" ]] || { echo "soak-autoplay: $BIN not built" >&2; exit 2; }
[[ "$GAMES" =~ ^[1-9][0-9]*$ && "$JOBS" =~ ^[1-9][0-9]*$ && "$FIRST" =~ ^[1-9][0-9]*$ ]] ||
  { echo "soak-autoplay: GAMES, JOBS and FIRST must be positive numbers" >&2; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
play() {
  local seed="$1" dir="$WORK/$1" out rc
  out="$(timeout -k 10 "$GAME_TIMEOUT" "$BIN" --headless --autoplay 1 --seed "$seed" --data-dir "$dir" 2>/dev/null)"
  rc=$?
  out="$(grep '^{' <<<"$out")"
  rm -rf "$dir"
  if [[ $rc -eq 124 || $rc -eq 137 ]]; then
    if [[ -z "$out" ]]; then
      echo "FAIL seed $seed: no game over within ${GAME_TIMEOUT} s"
    else
      echo "FAIL seed $seed: the program did not exit within ${GAME_TIMEOUT} s after its game: $out"
    fi
  elif [[ $rc -ne 0 || -z "$out" || "$out" == *'"stuck"'* || "$out" == *$'\n'* ]]; then
    echo "FAIL seed $seed (exit $rc): ${out:-no game line}"
  else
    echo "ok $seed $out"
  fi
}
export -f play
export BIN WORK GAME_TIMEOUT
START=$(date +%s)
seq "$FIRST" $((FIRST + GAMES - 1)) | xargs -P "$JOBS" -I{} bash -c 'play {}' > "$WORK/results.txt"
END=$(date +%s)
passed=$(grep -c '^ok ' "$WORK/results.txt")
failed=$(grep -c '^FAIL ' "$WORK/results.txt")
grep '^FAIL ' "$WORK/results.txt"
# Over the games that ended: volleys, game time, the longest volley, the most balls.
grep '^ok ' "$WORK/results.txt" | sed 's/^ok [0-9]* //' |
  python3 -c 'import json,sys
g=[json.loads(l) for l in sys.stdin]
if g:
    f=sum(x["frames"] for x in g)
    print("games %d, volleys %d, %.1f h of game time (%d frames), longest volley %.2f s, most balls %d, highest score %d, mean cpu ms/frame %.4f" % (len(g), sum(x["turns"] for x in g), f/60/3600, f, max(x["longestVolleySeconds"] for x in g), max(x["maxBalls"] for x in g), max(x["score"] for x in g), sum(x["cpuMsPerFrame"] for x in g)/len(g)))'
echo "seeds $FIRST-$((FIRST + GAMES - 1)), $JOBS jobs, $((END - START)) s: $passed passed, $failed failed"
[[ $failed -eq 0 && $passed -eq $GAMES ]]
