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
put "$tree/CMakeLists.txt" 'set(ZENTRIX_PORTS ads/IAds.h consent/IConsent.h)
set(ZENTRIX_SHELL_LAYERS analytics
  consent ads)'
put "$tree/docs/architecture.md" '# Layers

The shell'"'"'s folders, lowest first: `analytics` → `consent` → `ads`.'
put "$tree/src/ads/Ads.cpp" '#include "consent/Consent.h"
#include "analytics/Stats.h"'
put "$tree/src/analytics/Stats.cpp" '#include "consent/IConsent.h"'
put "$tree/src/ui/Screen.cpp" '#include "game/x/X.h"'
put "$tree/src/app/App.cpp" '#include "ads/Ads.h"
#include "ui/Screen.h"'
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
put "$tree/src/game/rows/Coin.cpp" '#include "../../app/Shell.h"
#include "ui/Screen.h"
#include "game/../ads/Ads.h"'
put "$tree/src/analytics/Report.cpp" '#include "consent/Vpn.h"'
put "$tree/src/consent/Consent.cpp" '#include "ads/Ads.h"
#include "analytics/Stats.h"'
put "$tree/docs/architecture.md" 'The shell'"'"'s folders, lowest first: `consent` → `analytics` → `ads`.'
put "$tree/src/core/Base.cpp" '#include "game/x/X.h"'
put "$tree/src/extra/E.cpp" '#include "core/Base.h"'
if "$repo/scripts/check-layers.sh" "$tree" >"$work/out" 2>&1; then fail "check-layers.sh passes a faulty tree"; fi
for expected in 'Y.cpp:1 includes ads/AdsManager.h' 'Y.cpp:2 includes app/Main.h' 'include each other in a loop' \
    'Y.cpp:3 includes a header of a library' 'A.cpp:1 includes a header of a library' \
    'Coin.cpp:1 includes ../../app/Shell.h: an include names its file from src/' \
    'Coin.cpp:2 includes ui/Screen.h: src/game may include only the engine, core, game and the shell' \
    'Coin.cpp:3 includes game/../ads/Ads.h: an include names' \
    'Report.cpp:1 includes consent/Vpn.h: src/analytics may include only' \
    'Consent.cpp:1 includes ads/Ads.h: src/consent may include only' \
    'Base.cpp:1 includes game/x/X.h: src/core may include only' \
    'E.cpp:1: src/extra is not in the layer list' 'docs/architecture.md does not show the shell order'; do
    grep -q "$expected" "$work/out" || {
        cat "$work/out" >&2
        fail "check-layers.sh does not report: $expected"
    }
done
# What the layers allow stays allowed in the faulty tree too.
for allowed in 'Consent.cpp:2' 'Ads.cpp:' 'Stats.cpp:' 'Screen.cpp:' 'App.cpp:'; do
    if grep -q "$allowed" "$work/out"; then
        cat "$work/out" >&2
        fail "check-layers.sh refuses an allowed include: $allowed"
    fi
done

# --- seam ----------------------------------------------------------------------------
tree="$work/seam"
put "$tree/src/engine/os/Env.h" '#include <string>'
put "$tree/src/engine/os/desktop/Env.cpp" '#include <unistd.h>
#include <cstdlib>
const char* home = std::getenv("HOME");'
put "$tree/src/engine/platform/desktop/Lock.cpp" '#include <sys/file.h>
long pid = getpid();'
put "$tree/src/engine/platform/Lock.h" '#include <filesystem>'
put "$tree/src/engine/sdl/Win.cpp" '#include <thread>
std::thread t;'
put "$tree/src/engine/time/Clock.cpp" 'auto now = std::chrono::system_clock::now();'
put "$tree/src/game/x/X.cpp" '// Reads getenv("HOME") through the seam.
#include <filesystem>
std::chrono::system_clock::time_point when;'
"$repo/scripts/check-seam.sh" "$tree" >"$work/out" 2>&1 || {
    cat "$work/out" >&2
    fail "check-seam.sh fails a clean tree"
}
put "$tree/src/engine/os/Thread.h" '#include <thread>'
put "$tree/src/engine/time/Signals.cpp" '#include <csignal>'
put "$tree/src/engine/platform/Platform.cpp" 'int fd = ::open("x", 0);
#include <fcntl.h>'
put "$tree/src/game/x/Y.cpp" '#include <sys/stat.h>
  #  include <ifaddrs.h>
const char* d = std::getenv ("DISPLAY");
std::thread worker;
auto t = std::chrono::system_clock::now();
auto exe = fs::read_symlink("/proc/self/exe");'
put "$tree/src/app/Main.cpp" 'int main() { return isatty(0) && fork() == 0; }
void Crash() { std::raise(SIGSEGV); }'
if "$repo/scripts/check-seam.sh" "$tree" >"$work/out" 2>&1; then fail "check-seam.sh passes a faulty tree"; fi
for expected in 'os/Thread.h:1 includes <thread>' 'Signals.cpp:1 includes <csignal>' 'Y.cpp:1 includes <sys/stat.h>' \
    'Y.cpp:2 includes <ifaddrs.h>' 'Y.cpp:3 calls getenv' 'Y.cpp:4 calls std::thread' 'Y.cpp:5 calls system_clock::now' \
    'Y.cpp:6 calls read_symlink' 'Main.cpp:1 calls isatty' 'Main.cpp:2 calls raise' 'platform/Platform.cpp:2 includes <fcntl.h>'; do
    grep -q "$expected" "$work/out" || {
        cat "$work/out" >&2
        fail "check-seam.sh does not report: $expected"
    }
done
for allowed in 'Env.cpp' 'Env.h' 'Lock.cpp' 'Lock.h' 'Win.cpp' 'Clock.cpp' 'X.cpp'; do
    if grep -q "$allowed" "$work/out"; then
        cat "$work/out" >&2
        fail "check-seam.sh refuses what the seam allows: $allowed"
    fi
done

# --- include counts ------------------------------------------------------------------
tree="$work/counts"
put "$tree/src/ads/A.cpp" '#include "consent/C.h"
#include "consent/D.h"'
put "$tree/src/ads/B.cpp" '#include "consent/C.h"'
put "$tree/CMakeLists.txt" 'set(ZENTRIX_PORTS ads/IAds.h)'
put "$tree/src/consent/C.cpp" '#include "core/X.h"
#include "ads/IAds.h"'
"$repo/scripts/include-counts.sh" "$tree" >"$work/out" 2>&1 || {
    cat "$work/out" >&2
    fail "include-counts.sh fails a tree without a loop"
}
grep -qx 'ads -> consent: 3 includes in 2 files' "$work/out" || {
    cat "$work/out" >&2
    fail "include-counts.sh miscounts ads -> consent"
}
grep -qx 'consent -> ads: 1 includes in 1 files (1 of them ports)' "$work/out" || {
    cat "$work/out" >&2
    fail "include-counts.sh does not count an include of a port apart"
}
put "$tree/src/consent/E.cpp" '#include "ads/AdEvent.h"'
if "$repo/scripts/include-counts.sh" "$tree" >"$work/out" 2>&1; then fail "include-counts.sh passes a loop"; fi
grep -q 'src/ads and src/consent include each other' "$work/out" || {
    cat "$work/out" >&2
    fail "include-counts.sh does not name the loop"
}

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
