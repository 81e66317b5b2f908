#!/usr/bin/env bash
# Builds Zentrix (Release) and plays it. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRIX_TESTS=OFF -DZENTRIX_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target zentrix
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # The bot plays in a fresh data directory of its own: the player's profile (best
  # score, coins, tutorial) is not touched, and the demo starts from a new profile.
  DEMO_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zentrix-demo-XXXXXX")
  trap 'rm -rf "$DEMO_DIR"' EXIT
  echo "run.sh: no display found (DISPLAY is not set); running headless: the autoplay demo, in the fresh data directory $DEMO_DIR (removed afterwards; your progress is not touched)."
  status=0
  "$BUILD/zentrix" --headless --data-dir "$DEMO_DIR" --autoplay 1 "$@" || status=$?
  exit "$status"
fi
exec "$BUILD/zentrix" "$@"
