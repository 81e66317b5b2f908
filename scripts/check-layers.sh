#!/usr/bin/env bash
# Fails when an #include crosses the layers the build states (CMakeLists.txt):
#   - src/game and src/ui include nothing of src/ads, src/consent, src/analytics or
#     src/prompts but the shell's ports (ZENTRIX_PORTS in CMakeLists.txt), and nothing of src/app;
#   - the folders of src/engine include each other without a loop;
#   - the third-party libraries' headers appear only in the engine folders that wrap them.
# Usage: scripts/check-layers.sh [repository root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
status=0
fail() {
    echo "check-layers: $*" >&2
    status=1
}

ports=$(sed -n '/^set(ZENTRIX_PORTS/,/)/p' CMakeLists.txt | tr ' ()' '\n\n\n' | grep '\.h$' || true)
[[ -n "$ports" ]] || fail "no ZENTRIX_PORTS list found in CMakeLists.txt"

# file:line:folder/path of every quoted include in the given folders.
includes() {
    grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$@" |
        sed -E 's/#[[:space:]]*include[[:space:]]*"([^"]+)"/\1/; s/:[[:space:]]+/:/'
}

# 1. The game and the screens reach the shell only through its ports.
while IFS=: read -r file line path; do
    case "$path" in
    ads/* | consent/* | analytics/* | prompts/*)
        grep -qxF "$path" <<<"$ports" || fail "$file:$line includes $path, which is not one of the shell's ports" ;;
    app/*) fail "$file:$line includes $path: src/app composes the program, nothing includes it" ;;
    esac
done < <(includes src/game src/ui)

# 2. No loop among the engine's folders (files directly in src/engine form the folder "engine").
folder() {
    local rel="${1#src/}"
    rel="${rel#engine/}"
    [[ "$rel" == */* ]] && echo "${rel%%/*}" || echo engine
}
edges=$(while IFS=: read -r file _ path; do
    [[ "$path" == engine/* ]] || continue
    from=$(folder "$file")
    to=$(folder "src/$path")
    [[ "$from" == "$to" ]] || echo "$from $to"
done < <(includes src/engine) | sort -u)
if [[ -n "$edges" ]] && ! loop=$(tsort <<<"$edges" 2>&1 >/dev/null); then
    fail "the folders of src/engine include each other in a loop:"
    grep -v 'input contains a loop' <<<"$loop" | sed 's/^tsort: /  /' >&2
fi
while IFS=: read -r file line path; do
    [[ "$path" == engine/* ]] || fail "$file:$line includes $path: the engine includes only the engine"
done < <(includes src/engine)

# 3. Third-party headers stay inside the engine folders that wrap them.
check_lib() { # pattern, allowed folders...
    local pattern="$1"
    shift
    while IFS=: read -r file line _; do
        local ok=0
        for dir in "$@"; do [[ "$file" == "$dir"/* ]] && ok=1; done
        ((ok)) || fail "$file:$line includes a header of a library that only ${*} may use"
    done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($pattern)" src || true)
}
check_lib 'SDL' src/engine/render src/engine/audio src/engine/platform src/engine/sdl
check_lib 'box2d' src/engine/physics
check_lib 'sqlite3' src/engine/prefs
check_lib 'curl' src/engine/net
check_lib 'httplib' tools

if ((status == 0)); then echo "check-layers: ok"; fi
exit $status
