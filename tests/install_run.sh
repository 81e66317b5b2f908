#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program headless
# from another directory: it must find its data under the prefix, not in the sources.
# Usage: install_run.sh <build dir>
set -u
build="${1:?usage: install_run.sh <build dir>}"
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrix-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT INT TERM
prefix="$work/prefix"
fail() {
    echo "install run: $*" >&2
    exit 1
}
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    fail "cmake --install failed"
}
for f in bin/zentrix bin/zentrix-stats-server share/zentrix/data/settings.json share/zentrix/data/game.json \
    share/applications/zentrix.desktop share/icons/hicolor/scalable/apps/zentrix.svg; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || exit 1
printf 'seconds 7\nstate\n' >script
env -u ZENTRIX_DATA_DIR SDL_AUDIODRIVER=dummy XDG_STATE_HOME="$work/state" timeout -k 5 120 "$prefix/bin/zentrix" --headless \
    --data-dir "$work/user-data" --seed 3 --log "$work/log" --script script >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 0 ] || {
    tail -n 5 "$work/err" >&2
    fail "the installed program exited with $rc"
}
grep -q '"gameState":"menu"' "$work/out" || fail "the installed program did not reach the main menu"
if grep -q 'cannot be used' "$work/log"; then
    grep 'cannot be used' "$work/log" >&2
    fail "the installed program did not find its data"
fi
echo "install run ok"
