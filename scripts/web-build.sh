#!/usr/bin/env bash
# Builds the browser version: the WebAssembly libraries (scripts/web-deps.sh, cached
# outside the clone by version) and the game, into BUILD_DIR (default build/web).
# On success the last line of standard output is the play folder's absolute path
# (index.html, zentrix.js, zentrix.wasm, zentrix.data).
#
#   scripts/web-build.sh [BUILD_DIR]
#   ZENTRIX_WEB_JOBS   build jobs for the game (default: nproc)
#
# Build output goes to standard error, so `D=$(scripts/web-build.sh | tail -1)` keeps
# only the path.
set -euo pipefail
cd "$(dirname "$0")/.."

die() { echo "web-build: $*" >&2; exit 1; }

(($# <= 1)) || die "takes at most one argument, the build folder (given: $*)"
BUILD="${1:-build/web}"
[[ "$BUILD" != -* ]] || die "unknown option '$BUILD' (usage: scripts/web-build.sh [BUILD_DIR])"
JOBS="${ZENTRIX_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || die "ZENTRIX_WEB_JOBS must be a positive number, not '$JOBS'"

for tool in emcmake emcc cmake ninja; do
  command -v "$tool" >/dev/null 2>&1 || die "'$tool' is missing: run scripts/install-deps.sh"
done
# emscripten's JavaScript optimizer runs on node with Debian's modules (acorn).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

DEPS=$(scripts/web-deps.sh | tail -1) || die "the WebAssembly libraries could not be built (see above)"
[[ -f "$DEPS/.complete" ]] || die "scripts/web-deps.sh printed '$DEPS', which is not a finished build"

# A tree configured for other libraries (a new version in the cache) or by another
# toolchain is configured again; a tree that is not a web tree is refused, not reused.
if [[ -f "$BUILD/CMakeCache.txt" ]]; then
  grep -q '^ZENTRIX_PLATFORM:STRING=web$' "$BUILD/CMakeCache.txt" ||
    die "'$BUILD' holds a build tree that is not the browser build's: name another folder"
fi
if [[ ! -f "$BUILD/CMakeCache.txt" || ! -f "$BUILD/build.ninja" ]] ||
  ! grep -qxF "ZENTRIX_WEB_DEPS:PATH=$DEPS" "$BUILD/CMakeCache.txt"; then
  echo "web-build: configuring $BUILD" >&2
  emcmake cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRIX_WEB_DEPS="$DEPS" >&2 ||
    die "configuring $BUILD failed (see above)"
fi
echo "web-build: building $BUILD with $JOBS jobs" >&2
cmake --build "$BUILD" -j "$JOBS" >&2 || die "building $BUILD failed (see above)"

PLAY=$(cd "$BUILD/play" 2>/dev/null && pwd) || die "the build made no play folder in $BUILD"
for f in index.html zentrix.js zentrix.wasm zentrix.data; do
  [[ -s "$PLAY/$f" ]] || die "the play folder $PLAY lacks $f"
done
echo "$PLAY"
