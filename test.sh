#!/usr/bin/env bash
# Builds Zentrix with its tests and runs every test with CTest (arguments go to CTest).
#   ZENTRIX_SANITIZE=address ./test.sh   ASan + UBSan build (build/asan)
#   ZENTRIX_SANITIZE=thread  ./test.sh   ThreadSanitizer build of the threaded tests (build/tsan)
# The plain run also builds the browser version (scripts/web-build.sh, build/web) when
# the web toolchain is installed, and its browser tests load that build;
#   ZENTRIX_WEB=0 ./test.sh              leaves the browser build and its tests out
#   ZENTRIX_UNITY=OFF ./test.sh          compiles the native tree file by file, not in unity batches
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
SAN="${ZENTRIX_SANITIZE:-}"
case "$SAN" in
  "") BUILD=build/test ;;
  address) BUILD=build/asan ;;
  thread) BUILD=build/tsan ;;
  *) echo "test.sh: ZENTRIX_SANITIZE must be empty, 'address' or 'thread'" >&2; exit 2 ;;
esac
WERROR=OFF
[[ -n "${CI:-}" ]] && WERROR=ON
JOBS=$(nproc 2>/dev/null || echo 2)
# The plain build is the configuration the README and run.sh build (Release with its
# default flags, -O3), so CI's warnings-as-errors pass covers what users build; sanitizer
# builds keep line tables for their reports and stay short on a two-core machine.
if [[ -z "$SAN" ]]; then
  FLAGS=(-DCMAKE_BUILD_TYPE=Release -DZENTRIX_BENCH=ON)
else
  FLAGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DZENTRIX_BENCH=OFF)
fi
# The browser build, for the plain pass's browser tests (the sanitizer passes have none).
WEB_PLAY=""
if [[ -z "$SAN" && "${ZENTRIX_WEB:-1}" != 0 ]]; then
  if command -v emcmake >/dev/null 2>&1; then
    if ! WEB_PLAY=$(scripts/web-build.sh build/web | tail -1); then
      echo "test.sh: the browser build failed (see above); ZENTRIX_WEB=0 ./test.sh tests without it" >&2
      exit 1
    fi
  elif [[ -n "${CI:-}" ]]; then
    echo "test.sh: CI builds the browser version, but the web toolchain (emcmake) is missing" >&2
    exit 1
  else
    echo "test.sh: no web toolchain (emcmake): the browser build and its tests are left out" >&2
  fi
fi
FLAGS+=("-DZENTRIX_WEB_PLAY=$WEB_PLAY")
cmake -S . -B "$BUILD" -G Ninja "${FLAGS[@]}" -DZENTRIX_WERROR=$WERROR -DZENTRIX_SANITIZE="$SAN" \
  -DZENTRIX_UNITY="${ZENTRIX_UNITY:-ON}" >/dev/null
# The ThreadSanitizer pass builds only its own test binary (see tests/CMakeLists.txt).
TARGETS=()
[[ "$SAN" == thread ]] && TARGETS=(--target zentrix_thread_tests)
cmake --build "$BUILD" -j "$JOBS" "${TARGETS[@]}"
# Slow unwinding gives leak reports whole stacks, which the suppressions need.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
export SDL_AUDIODRIVER=dummy
# Arguments go to CTest (e.g. -R REGEX to run a part).
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@"
