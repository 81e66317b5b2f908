#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_mixer, SDL2_ttf, freetype,
# Box2D, SQLite) as static WebAssembly libraries, from Debian's source packages, into
#   ${XDG_CACHE_HOME:-$HOME/.cache}/zentrix/web-deps/<key>
# where <key> names the emscripten version and the version of every source package.
# On success the last line of standard output is that folder (lib/, include/).
#
# Idempotent: a finished build carries the stamp `.complete` and is used as it is; a
# folder without the stamp (an interrupted build) is removed and built again, never
# used half-made. The sources come through a private apt setup kept in the cache
# (the system's apt configuration and lists are not touched). Without network, a
# finished build for the same emscripten version is used.
#
#   --print-key   print the key and stop
#   ZENTRIX_WEB_DEPS_JOBS   build jobs (default: nproc)
set -euo pipefail

# Raised whenever the way the libraries are built changes: the key changes with it.
RECIPE=1

die() { echo "web-deps: $*" >&2; exit 1; }
log() { echo "web-deps: $*" >&2; }

PRINT_KEY=0
for arg in "$@"; do
  case "$arg" in
    --print-key) PRINT_KEY=1 ;;
    *) die "unknown argument '$arg' (known: --print-key)" ;;
  esac
done

for tool in emcc emcmake emar apt-get tar cmake ninja make tclsh flock; do
  command -v "$tool" >/dev/null 2>&1 || die "'$tool' is missing: run scripts/install-deps.sh"
done
# The optimizer of emscripten runs on node with Debian's modules (acorn).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

JOBS="${ZENTRIX_WEB_DEPS_JOBS:-$(nproc)}"
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || die "ZENTRIX_WEB_DEPS_JOBS must be a positive number, not '$JOBS'"

EM_VERSION=$(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\)[^0-9]*$/\1/p')
[[ -n "$EM_VERSION" ]] || die "cannot read emscripten's version from 'emcc --version'"

CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/zentrix/web-deps"
APT="$CACHE/apt"
mkdir -p "$APT/lists/partial" "$CACHE/sources"
# One run at a time (the lists, the builds): a second waits, then finds the stamp.
exec 9>"$CACHE/.lock"
flock 9

# Source package -> the folder name of its unpacked upstream tarball is read from it.
PKGS=(libsdl2 libsdl2-mixer libsdl2-ttf freetype box2d sqlite3)

cat >"$APT/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
APT_OPTS=(-o "Dir::Etc::SourceList=$APT/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o Debug::NoLocking=1
  -o APT::Sandbox::User="$(id -un)")
mkdir -p "$APT/cache/archives/partial"

# The newest finished build for this emscripten version, when the network is out.
offline_fallback() {
  local found=""
  for d in "$CACHE"/em"$EM_VERSION"-r"$RECIPE"-*/; do
    [[ -f "$d.complete" ]] && found="${d%/}"
  done
  [[ -n "$found" ]] || die "$1, and no finished build for emscripten $EM_VERSION is in $CACHE"
  log "$1; using the finished build $found"
  echo "$found"
  exit 0
}

if ! apt-get "${APT_OPTS[@]}" -qq update >"$APT/update.log" 2>&1; then
  offline_fallback "the package lists could not be fetched (see $APT/update.log)"
fi

# The version apt would fetch of each source package.
KEY="em$EM_VERSION-r$RECIPE"
declare -A VERSION
for p in "${PKGS[@]}"; do
  v=$(apt-cache "${APT_OPTS[@]}" showsrc "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
  [[ -n "$v" ]] || die "the source package '$p' is not in the package lists"
  VERSION[$p]="$v"
  KEY+="-$p-${v//[^A-Za-z0-9.+]/_}"
done
if ((PRINT_KEY)); then
  echo "$KEY"
  exit 0
fi

PREFIX="$CACHE/$KEY"
if [[ -f "$PREFIX/.complete" ]]; then
  echo "$PREFIX"
  exit 0
fi
if [[ -e "$PREFIX" ]]; then
  log "removing the unfinished build $PREFIX"
  rm -rf "$PREFIX"
fi

START=$(date +%s)
WORK="$CACHE/build-$KEY.$$"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK" "$PREFIX/lib" "$PREFIX/include"

# Downloads (once) and unpacks the upstream tarball of a source package; prints the
# unpacked folder.
unpack() {
  local p=$1 src="$CACHE/sources/$1_${VERSION[$1]}"
  if [[ ! -f "$src/.complete" ]]; then
    rm -rf "$src"
    mkdir -p "$src"
    (cd "$src" && apt-get "${APT_OPTS[@]}" -qq source --download-only "$p=${VERSION[$p]}" >download.log 2>&1) ||
      die "downloading the source of $p ${VERSION[$p]} failed (see $src/download.log)"
    touch "$src/.complete"
  fi
  local orig
  # The main upstream tarball, not its extra components (.orig-<name>.tar.*).
  orig=$(ls "$src"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1 || true)
  [[ -n "$orig" ]] || die "the source of $p has no upstream tarball in $src"
  mkdir -p "$WORK/$p"
  tar -xf "$orig" -C "$WORK/$p"
  local dir
  dir=$(find "$WORK/$p" -mindepth 1 -maxdepth 1 -type d | head -1)
  [[ -n "$dir" ]] || die "the source of $p unpacked to nothing"
  echo "$dir"
}

# Configures, builds and installs a CMake project into the prefix.
cmake_lib() {
  local name=$1 dir=$2
  shift 2
  log "building $name"
  emcmake cmake -S "$dir" -B "$dir/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DCMAKE_C_FLAGS="-ffp-contract=off" -DCMAKE_CXX_FLAGS="-ffp-contract=off" \
    "$@" >"$WORK/$name.log" 2>&1 &&
    cmake --build "$dir/build-web" -j "$JOBS" >>"$WORK/$name.log" 2>&1 &&
    cmake --install "$dir/build-web" >>"$WORK/$name.log" 2>&1 || {
      cp "$WORK/$name.log" "$CACHE/failed-$name.log"
      die "building $name failed (the log: $CACHE/failed-$name.log)"
    }
}

cmake_lib SDL2 "$(unpack libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_lib box2d "$(unpack box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF
cmake_lib freetype "$(unpack freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON
cmake_lib SDL2_ttf "$(unpack libsdl2-ttf)" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# The game plays PCM it makes itself: every decoder off.
cmake_lib SDL2_mixer "$(unpack libsdl2-mixer)" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2MIXER_GME=OFF -DSDL2MIXER_XMP=OFF

# SQLite: its amalgamation (made by its own configure and make, which need tclsh),
# compiled without threads or extension loading.
log "building SQLite"
SQLITE=$(unpack sqlite3)
mkdir -p "$SQLITE/build-web"
(cd "$SQLITE/build-web" && ../configure --disable-tcl && make -j "$JOBS" sqlite3.c &&
  emcc -Os -ffp-contract=off -c sqlite3.c -o sqlite3.o -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 &&
  emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h sqlite3ext.h "$PREFIX/include/") \
  >"$WORK/sqlite3.log" 2>&1 || {
    cp "$WORK/sqlite3.log" "$CACHE/failed-sqlite3.log"
    die "building SQLite failed (the log: $CACHE/failed-sqlite3.log)"
  }

{
  echo "emscripten $EM_VERSION (recipe $RECIPE)"
  for p in "${PKGS[@]}"; do echo "$p ${VERSION[$p]}"; done
} >"$PREFIX/VERSIONS"
log "built in $(($(date +%s) - START)) s with $JOBS jobs: $PREFIX"
touch "$PREFIX/.complete"
echo "$PREFIX"
