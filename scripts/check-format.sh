#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the
# repository's .clang-format, and names the files. `clang-format -i FILE` fixes one.
# The files are checked in parallel.
# Usage: scripts/check-format.sh [repository root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
if ! command -v clang-format >/dev/null 2>&1; then
    echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests bench tools -name '*.cpp' -o -name '*.h' | sort)
fi
# Four workers (fewer on a smaller machine; CTest counts the check as four tests), at a
# low priority: the suite's other tests run beside it and come first.
jobs=$(nproc 2>/dev/null || echo 2)
((jobs > 4)) && jobs=4
# Each worker prints the names of the files it finds different (or cannot format).
check_one='for f; do
    [[ -f "$f" ]] || continue
    nice -n 10 clang-format --style=file "$f" | cmp -s - "$f" || echo "$f"
done'
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$jobs" bash -c "$check_one" check-format | sort)
if ((${#bad[@]})); then
    echo "check-format: ${#bad[@]} file(s) differ from .clang-format:" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files ok"
