#!/usr/bin/env bash
# Prints how many quoted #include lines of each top folder of src/ name a file of
# another top folder ("from -> to: includes in files", and how many of them name one of
# the shell's ports, ZENTRIX_PORTS in CMakeLists.txt), and fails when two folders
# include each other other than through the ports (an interface any folder above core
# may include).
# Usage: scripts/include-counts.sh [repository root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
ports=$(sed -n '/^set(ZENTRIX_PORTS/{:a;/)/!{N;ba};p}' CMakeLists.txt 2>/dev/null | tr ' ()' '\n\n\n' | grep '\.h$' || true)
pairs=$(grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/[^"]*"' src |
    sed -E 's#^src/([^/]+)/([^:]*):[0-9]+:.*"(([^"/]+)/[^"]*)"$#\1 \4 src/\1/\2 \3#' |
    awk -v ports="$ports" 'BEGIN { n = split(ports, p, "\n"); for (i = 1; i <= n; i++) port[p[i]] = 1 }
                           $1 != $2 { print $1, $2, $3, ($4 in port) ? "port" : "direct" }' || true)
status=0
if [[ -n "$pairs" ]]; then
    summary=$(awk '{ k = $1" "$2; n[k]++; if ($4 == "port") p[k]++; if (!seen[k" "$3]++) f[k]++ }
                   END { for (k in n) { split(k, d, " ");
                         printf "%s -> %s: %d includes in %d files", d[1], d[2], n[k], f[k];
                         if (p[k]) printf " (%d of them ports)", p[k];
                         printf "\n" } }' <<<"$pairs" | sort)
    echo "$summary"
    direct=$(awk '$4 == "direct" { print $1, $2 }' <<<"$pairs" | sort -u)
    while read -r from to; do
        [[ -n "$from" ]] || continue
        if grep -qx "$to $from" <<<"$direct" && [[ "$from" < "$to" ]]; then
            echo "include-counts: src/$from and src/$to include each other" >&2
            status=1
        fi
    done <<<"$direct"
fi
exit $status
