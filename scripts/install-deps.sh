#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Zentrix need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libbox2d-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev zlib1g-dev
  libpq-dev postgresql
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core
  xvfb xauth
  # The window-place test: a window manager with title bars, a way to press F11 in
  # the window and to read the stored place.
  openbox xdotool x11-utils sqlite3
  clang-format
  # The browser build (scripts/web-deps.sh, ./run.sh --web): the toolchain and its
  # JavaScript optimizer's parser, Debian's keyring and source tools for the libraries'
  # sources, tclsh for SQLite's amalgamation; the browser tests' headless browser and
  # its DevTools driver.
  emscripten node-acorn nodejs debian-archive-keyring xz-utils tcl
  chromium python3-websocket
)

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
else
  echo "install-deps: dpkg is not available; install these packages by hand: ${PACKAGES[*]}" >&2
  exit 1
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: apt-get is not available; install these packages by hand: ${missing[*]}" >&2
  exit 1
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
  else
    echo "install-deps: not root and sudo is missing; install as root: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
