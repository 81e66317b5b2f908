#!/usr/bin/env bash
# Fails when an #include crosses the layers the build states (CMakeLists.txt):
#   - each top folder of src/ includes only the folders its layer allows (below), the
#     game and the screens reach the shell only through its ports (ZENTRIX_PORTS),
#     the shell's folders follow ZENTRIX_SHELL_LAYERS, nothing includes src/app, and
#     no include uses "..";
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

# 1. Each top folder of src/ includes only what the layer list allows:
#      core           core (and the engine)
#      game           core, game and the shell's ports
#      ui             core, game, ui and the shell's ports
#      shell folders  (ZENTRIX_SHELL_LAYERS, lowest first) core, the shell's ports and
#                     the shell folders up to itself
#      app            everything
#    and no include climbs out of its folder with "..".
read -r -a shell_layers <<<"$(sed -n '/^set(ZENTRIX_SHELL_LAYERS/{:a;/)/!{N;ba};p}' CMakeLists.txt |
    sed 's/set(ZENTRIX_SHELL_LAYERS//; s/)//' | tr '\n' ' ')"
((${#shell_layers[@]} > 0)) || fail "no ZENTRIX_SHELL_LAYERS list found in CMakeLists.txt"
# The folders `folder` may include (besides the engine); "ports" stands for the ports.
allowed() {
    case "$1" in
    core) echo core ;;
    game) echo core game ports ;;
    ui) echo core game ui ports ;;
    app) echo '*' ;;
    *)
        local seen="core ports"
        for layer in "${shell_layers[@]}"; do
            seen="$seen $layer"
            if [[ "$layer" == "$1" ]]; then
                echo "$seen"
                return
            fi
        done
        echo "" ;;
    esac
}
while IFS=: read -r file line path; do
    if [[ "$path" == ../* || "$path" == */../* || "$path" == .. || "$path" == */.. ]]; then
        fail "$file:$line includes $path: an include names its file from src/, without \"..\""
        continue
    fi
    [[ "$path" == */* ]] || continue # a file of the includer's own folder
    from="${file#src/}"
    from="${from%%/*}"
    [[ "$from" == engine ]] && continue # the engine's rules follow
    to="${path%%/*}"
    [[ "$to" == engine || "$to" == "$from" ]] && continue
    may=" $(allowed "$from") "
    if [[ "$may" == "  " ]]; then
        fail "$file:$line: src/$from is not in the layer list (CMakeLists.txt)"
    elif [[ "$may" == *" * "* || "$may" == *" $to "* ]]; then
        continue
    elif [[ "$may" == *" ports "* ]] && grep -qxF "$path" <<<"$ports"; then
        continue
    elif [[ "$to" == app ]]; then
        fail "$file:$line includes $path: src/app composes the program, nothing includes it"
    elif grep -qxF "$path" <<<"$ports"; then
        fail "$file:$line includes $path, a port of the shell, which src/$from may not include"
    else
        may=$(xargs <<<"${may/ ports / }" | sed 's/ /, /g')
        [[ "$(allowed "$from")" == *ports* ]] && may="$may and the shell's ports (ZENTRIX_PORTS)"
        fail "$file:$line includes $path: src/$from may include only the engine, $may"
    fi
done < <(includes src)

# The architecture document shows the same shell order.
docs_line="The shell's folders, lowest first: $(printf '`%s` → ' "${shell_layers[@]}" | sed 's/ → $//')."
if [[ -f docs/architecture.md ]] && ! grep -qxF "$docs_line" <(sed 's/^[[:space:]]*//' docs/architecture.md); then
    fail "docs/architecture.md does not show the shell order of CMakeLists.txt; it needs the line: $docs_line"
fi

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
