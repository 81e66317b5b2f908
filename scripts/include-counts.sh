#!/usr/bin/env bash
# Prints how many quoted #include lines of each top folder of src/ name a file of
# another top folder ("from -> to: includes in files"), and fails when two folders
# include each other.
# Usage: scripts/include-counts.sh [repository root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
pairs=$(grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/[^"]*"' src |
    sed -E 's#^src/([^/]+)/([^:]*):[0-9]+:.*"([^"/]+)/[^"]*"$#\1 \3 src/\1/\2#' |
    awk '$1 != $2' || true)
status=0
if [[ -n "$pairs" ]]; then
    summary=$(awk '{ n[$1" "$2]++; if (!seen[$1" "$2" "$3]++) f[$1" "$2]++ }
                   END { for (k in n) { split(k, p, " "); printf "%s -> %s: %d includes in %d files\n", p[1], p[2], n[k], f[k] } }' \
        <<<"$pairs" | sort)
    echo "$summary"
    while read -r from _ to _; do
        to="${to%:}"
        if grep -q "^$to -> $from:" <<<"$summary" && [[ "$from" < "$to" ]]; then
            echo "include-counts: src/$from and src/$to include each other" >&2
            status=1
        fi
    done <<<"$summary"
fi
exit $status
