#!/usr/bin/env bash
# Counts the global look-ups in the .cpp files under src/: a class's static accessor
# (Name::instance, Name::Instance, Name::Current, Name::Get, Name::main) named in code
# instead of a collaborator handed over when the object was built. Prints the count of
# each folder, the total, and the count in the shooting and rows folders (the volley's
# hot paths).
# Usage: scripts/global-lookups.sh [repository root] [--max TOTAL] [--max-hot N]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
max="" maxhot=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --max) max="$2"; shift 2 ;;
        --max-hot) maxhot="$2"; shift 2 ;;
        *) root="$1"; shift ;;
    esac
done
cd "$root"
pattern='\b[A-Z][A-Za-z0-9_]*::(instance|Instance|Current|Get|main)\b'
hits=$(grep -rnoE --include='*.cpp' "$pattern" src || true)
total=$(grep -c . <<<"$hits" || true)
hot=$(grep -cE '^src/game/(shooting|rows)/' <<<"$hits" || true)
awk -F: 'NF { d = $1; sub("/[^/]*$", "", d); n[d]++ } END { for (k in n) printf "%5d %s\n", n[k], k }' <<<"$hits" | sort -k2
echo "total: $total"
echo "src/game/shooting and src/game/rows: $hot"
status=0
if [[ -n "$max" && "$total" -gt "$max" ]]; then
    echo "global-lookups: $total look-ups, more than $max" >&2; status=1
fi
if [[ -n "$maxhot" && "$hot" -gt "$maxhot" ]]; then
    echo "global-lookups: $hot look-ups in the hot paths, more than $maxhot" >&2; status=1
fi
exit $status
