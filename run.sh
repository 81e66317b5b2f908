#!/usr/bin/env bash
# Builds Zentrix (Release) and plays it. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRIX_TESTS=OFF -DZENTRIX_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target zentrix
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display found (DISPLAY is not set); running headless: the autoplay demo."
  exec "$BUILD/zentrix" --headless --autoplay 1 "$@"
fi
exec "$BUILD/zentrix" "$@"
