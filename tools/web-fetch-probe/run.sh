#!/usr/bin/env bash
# Builds the browser's HTTP client (src/engine/net/web) with emscripten for node and
# runs it against two loopback servers: a small answer, one over its bound, a time-out,
# an HTTP error, a cancel, a refused header, a redirect on the same origin and one to
# another port. Prints one line per transfer; exits non-zero when one is not as expected.
# Needs em++ and node (node's own fetch plays the browser's).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../../src"
out="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$out"' EXIT
em++ -std=c++20 -O1 -I "$src" ${ZENTRIX_WEB_INCLUDES:-} "$here/probe.cpp" "$here/UrlStub.cpp" \
    "$src/engine/net/web/HttpClient.cpp" "$src/engine/net/web/FetchRules.cpp" \
    "$src/engine/runtime/MainThreadQueue.cpp" "$src/engine/runtime/OutsideWork.cpp" "$src/engine/Log.cpp" \
    -o "$out/probe.js" -sEXPORTED_FUNCTIONS=_main,_zentrix_fetch_done -sENVIRONMENT=node
cp "$here/run.js" "$out/"
python3 "$here/server.py" 18977 & python3 "$here/server.py" 18978 &
sleep 1
result="$(timeout 30 node "$out/run.js" 18977 2>/dev/null | sort)"
echo "$result"
expected='badheader status=0 bytes=0 error=[invalid request header "Bad:Name"]
big status=0 bytes=0 error=[the answer is larger than 10 bytes]
cancelled status=0 bytes=0 error=[cancelled]
missing status=404 bytes=4 error=[HTTP 404]
pending=0
redirect-other status=0 bytes=0 error=[refused a redirect to http://127.0.0.1:18978/small (another scheme, host or port)]
redirect-same status=200 bytes=5 error=[]
slow status=0 bytes=0 error=[timed out]
small status=200 bytes=5 error=[]'
[[ "$result" == "$expected" ]] || { echo "web-fetch-probe: the answers differ from the expected ones" >&2; exit 1; }
echo "web-fetch-probe: ok"
