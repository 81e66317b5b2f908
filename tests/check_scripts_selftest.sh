#!/bin/sh
# The layering and format checks catch what they are for: each runs on a small tree
# made here, once clean (it must pass) and once with faults (it must fail and name them).
# Usage: check_scripts_selftest.sh <repository root>
set -u
repo="${1:?usage: check_scripts_selftest.sh <repository root>}"
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrix-checks-XXXXXX")"
trap 'rm -rf "$work"' EXIT INT TERM
fail() {
    echo "check scripts: $*" >&2
    exit 1
}
put() { # path, content
    mkdir -p "$(dirname "$1")"
    printf '%s\n' "$2" >"$1"
}

# --- layers --------------------------------------------------------------------------
tree="$work/layers"
put "$tree/CMakeLists.txt" 'set(ZENTRIX_PORTS ads/IAds.h)'
put "$tree/src/engine/a/A.h" '#include "engine/b/B.h"'
put "$tree/src/engine/b/B.h" '#include "engine/Log.h"'
put "$tree/src/engine/Log.h" '#pragma once'
put "$tree/src/game/x/X.cpp" '#include "ads/IAds.h"
#include "engine/a/A.h"'
"$repo/scripts/check-layers.sh" "$tree" >"$work/out" 2>&1 || {
    cat "$work/out" >&2
    fail "check-layers.sh fails a clean tree"
}
put "$tree/src/engine/b/B.h" '#include "engine/a/A.h"'
put "$tree/src/game/x/Y.cpp" '#include "ads/AdsManager.h"
#include "app/Main.h"
#include <box2d/box2d.h>'
put "$tree/src/engine/a/A.cpp" '#include <SDL2/SDL.h>'
if "$repo/scripts/check-layers.sh" "$tree" >"$work/out" 2>&1; then fail "check-layers.sh passes a faulty tree"; fi
for expected in 'Y.cpp:1 includes ads/AdsManager.h' 'Y.cpp:2 includes app/Main.h' 'include each other in a loop' \
    'Y.cpp:3 includes a header of a library' 'A.cpp:1 includes a header of a library'; do
    grep -q "$expected" "$work/out" || {
        cat "$work/out" >&2
        fail "check-layers.sh does not report: $expected"
    }
done

# --- format --------------------------------------------------------------------------
tree="$work/format"
mkdir -p "$tree/src"
cp "$repo/.clang-format" "$tree/"
put "$tree/src/Good.cpp" 'int Answer() {
    return 42;
}'
git -C "$tree" init -q && git -C "$tree" add -A || fail "git cannot make the test tree"
"$repo/scripts/check-format.sh" "$tree" >"$work/out" 2>&1 || {
    cat "$work/out" >&2
    fail "check-format.sh fails a formatted tree"
}
put "$tree/src/Bad.cpp" 'int   Answer2( ) {return 42 ;}'
git -C "$tree" add -A
if "$repo/scripts/check-format.sh" "$tree" >"$work/out" 2>&1; then fail "check-format.sh passes a misformatted file"; fi
grep -q 'src/Bad.cpp' "$work/out" || fail "check-format.sh does not name the misformatted file"
echo "check scripts ok"
