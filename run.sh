#!/usr/bin/env bash
# Builds Zentrix (Release) and plays it. Extra arguments go to the program.
# The build tree is the one ./test.sh makes (build/test, the same Release
# configuration), so a run right after the tests builds nothing again;
# ZENTRIX_BUILD_DIR names another configured tree.
# The development stats server (the access checks, the consent page, the progress
# reports) is started on a free port of its own and the game is pointed at it
# (urls.stats, urls.consent), so other runs on this machine do not report into it;
# it stops when the game ends.
# Without a display, or with one that cannot be opened, the bot plays a demo headless.
#
# ./run.sh --web builds the browser version instead (build/web/play; the libraries it
# links come from scripts/web-deps.sh's cache, built there the first time), serves it
# from the development stats server and prints the page's address; Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

if [[ "${1:-}" == "--web" ]]; then
  shift
  if (($#)); then
    echo "run.sh: --web takes no other arguments (given: $*)" >&2
    exit 2
  fi
  WEB_BUILD="${ZENTRIX_WEB_BUILD_DIR:-build/web}"
  PLAY=$(scripts/web-build.sh "$WEB_BUILD" | tail -1)
  BUILD="${ZENTRIX_BUILD_DIR:-build/test}"
  if [[ ! -f "$BUILD/CMakeCache.txt" ]]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRIX_BENCH=ON -DZENTRIX_WERROR=OFF \
      -DZENTRIX_SANITIZE= >/dev/null
  fi
  cmake --build "$BUILD" --target zentrix-stats-server
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/zentrix-web-XXXXXX")
  SERVER_PID=""
  trap '[[ -n "$SERVER_PID" ]] && kill "$SERVER_PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
  port=""
  if "$BUILD/zentrix-stats-server" --help 2>/dev/null | grep -q -- '--web-root'; then
    "$BUILD/zentrix-stats-server" --port 0 --log "$WORK/stats-requests.log" --web-root "$PLAY" \
      >"$WORK/server.out" 2>&1 &
    SERVER_PID=$!
    what="the development stats server"
  else
    # Until the stats server serves /play/ itself: Python's file server on the build
    # folder (no stats endpoints on this origin), on a free port picked here.
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 -m http.server "$port" --bind 127.0.0.1 --directory "$WEB_BUILD" >"$WORK/server.out" 2>&1 &
    SERVER_PID=$!
    what="a file server (python3 -m http.server)"
  fi
  listening=0
  for _ in $(seq 200); do
    kill -0 "$SERVER_PID" 2>/dev/null || break
    [[ -n "$port" ]] || port=$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$WORK/server.out")
    if [[ -n "$port" ]] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      listening=1
      break
    fi
    sleep 0.05
  done
  if ((!listening)); then
    echo "run.sh: $what did not start:" >&2
    cat "$WORK/server.out" >&2
    exit 1
  fi
  echo "run.sh: the browser build is served by $what; open it (Ctrl-C stops the server):"
  echo "http://127.0.0.1:$port/play/"
  wait "$SERVER_PID"
  exit 0
fi
BUILD="${ZENTRIX_BUILD_DIR:-build/test}"
if [[ ! -f "$BUILD/CMakeCache.txt" ]]; then
  # test.sh's plain configuration: the next ./test.sh reuses this tree as it is.
  WERROR=OFF
  [[ -n "${CI:-}" ]] && WERROR=ON
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRIX_BENCH=ON -DZENTRIX_WERROR=$WERROR \
    -DZENTRIX_SANITIZE= >/dev/null
fi
cmake --build "$BUILD" --target zentrix zentrix-stats-server

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zentrix-run-XXXXXX")
SERVER_PID=""
SERVER_LOG="$WORK/stats-requests.log"
cleanup() {
  if [[ -n "$SERVER_PID" ]]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  # The request log stays when the game asked the server something.
  if [[ -s "$SERVER_LOG" ]]; then
    KEPT=$(mktemp "${TMPDIR:-/tmp}/zentrix-stats-XXXXXX.log")
    mv "$SERVER_LOG" "$KEPT"
    echo "run.sh: the stats server's requests are in $KEPT"
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

"$BUILD/zentrix-stats-server" --port 0 --log "$SERVER_LOG" >"$WORK/server.out" &
SERVER_PID=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$WORK/server.out")
  [[ -n "$port" ]] && break
  kill -0 "$SERVER_PID" 2>/dev/null || break
  sleep 0.05
done
if [[ -z "$port" ]]; then
  echo "run.sh: the development stats server did not start" >&2
  exit 1
fi
echo "run.sh: the development stats server listens on http://127.0.0.1:$port/ (dashboard: /players)."
# Before the caller's arguments, so a --set of theirs wins.
GAME=("$BUILD/zentrix" --set "urls.stats=http://127.0.0.1:$port/" --set "urls.consent=http://127.0.0.1:$port/")

# The bot plays in a fresh data directory of its own: the player's profile (best
# score, coins, tutorial) is not touched, and the demo starts from a new profile.
demo() {
  mkdir -p "$WORK/demo"
  echo "run.sh: running headless: the autoplay demo, in a fresh data directory (removed afterwards; your progress is not touched)."
  "${GAME[@]}" --headless --data-dir "$WORK/demo" --autoplay 1 "$@"
}

status=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display found (DISPLAY is not set)."
  demo "$@" || status=$?
else
  # A display that does not answer ends the start at once (exit 2, naming it).
  mkfifo "$WORK/stderr.fifo"
  tee "$WORK/stderr" <"$WORK/stderr.fifo" >&2 &
  TEE_PID=$!
  "${GAME[@]}" "$@" 2>"$WORK/stderr.fifo" || status=$?
  wait "$TEE_PID" || true
  if [[ "$status" -eq 2 ]] && grep -q "^zentrix: the window cannot be opened (the display" "$WORK/stderr"; then
    echo "run.sh: the display cannot be opened."
    status=0
    demo "$@" || status=$?
  fi
fi
exit "$status"
