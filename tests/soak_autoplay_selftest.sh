#!/bin/sh
# The soak script fails exactly the games that did not end well: it runs here on a stub
# program whose outcome depends on the seed (a game over, an abandoned volley with and
# without the exit status that says so, no game line, a crash after the game line, a
# hang, two game lines) and must name each failed
# seed once, count the rest as passed and exit 1; on good games alone it exits 0.
# Usage: soak_autoplay_selftest.sh <repository root>
set -u
repo="${1:?usage: soak_autoplay_selftest.sh <repository root>}"
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrix-soak-XXXXXX")"
trap 'rm -rf "$work"' EXIT INT TERM
fail() {
    echo "soak self-test: $*" >&2
    exit 1
}
mkdir -p "$work/build"
cat >"$work/build/zentrix" <<'STUB'
#!/bin/sh
seed=0 dir=
while [ $# -gt 0 ]; do
    case "$1" in
    --seed) seed="$2"; shift ;;
    --data-dir) dir="$2"; shift ;;
    esac
    shift
done
[ -n "$dir" ] && mkdir -p "$dir"
line='{"score":12,"turns":11,"maxBalls":12,"frames":3600,"cpuMsPerFrame":0.01,"longestVolleySeconds":4.5}'
echo "log line"
case "$seed" in
1 | 6) echo "$line" ;;
2) echo '{"score":3,"turns":2,"maxBalls":3,"frames":72000,"cpuMsPerFrame":0.01,"longestVolleySeconds":1200.02,"stuck":true}'; exit 1 ;;
3) ;;
4) echo "$line"; exit 3 ;;
5) exec sleep 60 ;;
7) echo "$line"; echo "$line" ;;
8) echo '{"score":3,"turns":2,"maxBalls":3,"frames":72000,"cpuMsPerFrame":0.01,"longestVolleySeconds":1200.02,"stuck":true}' ;;
esac
exit 0
STUB
chmod +x "$work/build/zentrix"

out="$(GAME_TIMEOUT=2 "$repo/scripts/soak-autoplay.sh" 8 8 "$work/build" 2>&1)"
rc=$?
[ $rc -eq 1 ] || fail "exit $rc with failed games (expected 1): $out"
for seed in 2 3 4 5 7 8; do
    [ "$(printf '%s\n' "$out" | grep -c "^FAIL seed $seed[ :]")" -eq 1 ] || fail "seed $seed not failed once: $out"
done
[ "$(printf '%s\n' "$out" | grep -c '^FAIL')" -eq 6 ] || fail "other seeds failed: $out"
printf '%s\n' "$out" | grep -q "FAIL seed 5: no game over within 2 s" || fail "the hang is not named: $out"
printf '%s\n' "$out" | grep -q ": 2 passed, 6 failed$" || fail "wrong count: $out"
printf '%s\n' "$out" | grep -q "^games 2, volleys 22, " || fail "wrong summary of the good games: $out"

out="$(FIRST=6 "$repo/scripts/soak-autoplay.sh" 1 1 "$work/build" 2>&1)"
rc=$?
[ $rc -eq 0 ] || fail "exit $rc with a good game (expected 0): $out"
printf '%s\n' "$out" | grep -q "^seeds 6-6, 1 jobs, [0-9]* s: 1 passed, 0 failed$" || fail "wrong count: $out"

"$repo/scripts/soak-autoplay.sh" 1 1 "$work/none" >/dev/null 2>&1
[ $? -eq 2 ] || fail "a missing program is not exit 2"
echo "soak self-test: ok"
