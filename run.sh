#!/usr/bin/env bash
# Builds Zentrix (Release) and plays it. Extra arguments go to the program.
# The development stats server (the access checks, the consent page, the progress
# reports) is started on the port of urls.stats in data/settings.json unless
# something already answers there, and stopped when the game ends.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRIX_TESTS=OFF -DZENTRIX_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target zentrix zentrix-stats-server

# The port of urls.stats when it is a plain http address on this machine.
stats_port() {
  local url
  url=$(grep -o '"stats"[[:space:]]*:[[:space:]]*"[^"]*"' data/settings.json | head -n1 | sed 's/.*"\([^"]*\)"$/\1/')
  [[ "$url" =~ ^http://(127\.0\.0\.1|localhost)(:([0-9]+))?(/|$) ]] || return 1
  echo "${BASH_REMATCH[3]:-80}"
}
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

SERVER_PID=""
SERVER_LOG=""
DEMO_DIR=""
cleanup() {
  if [[ -n "$SERVER_PID" ]]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  # The request log stays when the game asked the server something.
  if [[ -n "$SERVER_LOG" && ! -s "$SERVER_LOG" ]]; then rm -f "$SERVER_LOG"; fi
  if [[ -n "$DEMO_DIR" ]]; then rm -rf "$DEMO_DIR"; fi
}
trap cleanup EXIT

if port=$(stats_port); then
  if answers "$port"; then
    echo "run.sh: something already answers on 127.0.0.1:$port; using it as the stats server."
  else
    SERVER_LOG=$(mktemp "${TMPDIR:-/tmp}/zentrix-stats-XXXXXX.log")
    "$BUILD/zentrix-stats-server" --settings data/settings.json --log "$SERVER_LOG" >/dev/null &
    SERVER_PID=$!
    for _ in $(seq 50); do answers "$port" && break; sleep 0.1; done
    echo "run.sh: the development stats server listens on 127.0.0.1:$port (requests in $SERVER_LOG)."
  fi
fi

status=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # The bot plays in a fresh data directory of its own: the player's profile (best
  # score, coins, tutorial) is not touched, and the demo starts from a new profile.
  DEMO_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zentrix-demo-XXXXXX")
  echo "run.sh: no display found (DISPLAY is not set); running headless: the autoplay demo, in the fresh data directory $DEMO_DIR (removed afterwards; your progress is not touched)."
  "$BUILD/zentrix" --headless --data-dir "$DEMO_DIR" --autoplay 1 "$@" || status=$?
else
  "$BUILD/zentrix" "$@" || status=$?
fi
exit "$status"
