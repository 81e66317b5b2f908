#!/usr/bin/env bash
# The fault suite: builds like ./test.sh, then runs only the tests that throw hostile
# input at the program: damaged preference stores (cuts, flipped bytes, zero and
# one-byte files, index damage), hostile saved games and settings (depth, size,
# ranges), hostile HTTP answers from a loopback server (huge, gzip bomb, redirect to
# another host, endless body), the VPN gate's access check against the development
# server's fault switches (refused, HTTP 500, not JSON, a 30 s stall, an endless body,
# closed early, server down, no network), bad command lines and scripts, quit signals, a second
# instance, and a kill -9 loop. Network traffic stays on 127.0.0.1.
#   tools/fault-suite.sh                              plain build
#   ZENTRIX_SANITIZE=address tools/fault-suite.sh     under ASan + UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
exec ./test.sh -R '^(Fault\.|ProgramExit\.|PrefsStore|HttpClientTest\.|JsonTest\.|SettingsTest\.|SettingsDataTest\.|ScriptRunner\.|QuitSignals\.|CommandLine\.|VpnGateTest\.|StatsServerTest\.)'
