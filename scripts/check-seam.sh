#!/usr/bin/env bash
# Fails when code outside the platform seam reaches the operating system itself. The
# seam is where a second platform plugs in (docs/architecture.md, "The platform seam"):
#   src/engine/os/<platform>/        implement the system's services and the device's
#   src/engine/platform/<platform>/  (its files, the data directory lock, logs, the
#                                    browser, message boxes), whose interfaces are the
#                                    files of src/engine/os and src/engine/platform
#                                    themselves (those reach no system header);
#   src/engine/sdl                   the window, its input and presenting frames;
#   src/engine/net/<platform>/       the HTTP transport (curl, the browser's fetch);
#   src/engine/time                  the one reading of the system's clock.
# Anywhere else in src/, including a system header of the list below, or calling the
# environment, thread, process or clock functions below, is refused. (The libraries'
# own headers, SDL and curl, are kept to their folders by scripts/check-layers.sh.)
# Usage: scripts/check-seam.sh [repository root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
status=0
fail() {
    echo "check-seam: $*" >&2
    status=1
}

# The headers of the operating system (POSIX and Linux) and the standard library's
# thread and signal headers.
headers='unistd\.h|fcntl\.h|sys/[^>]+|ifaddrs\.h|csignal|signal\.h|thread|pthread\.h|execinfo\.h|dirent\.h|dlfcn\.h|spawn\.h|netdb\.h|arpa/[^>]+|netinet/[^>]+|net/[^>]+|poll\.h|pwd\.h|termios\.h|emscripten[^>]*'
# Calls that reach the system: the environment, threads, other processes, the
# terminal, files by descriptor or by mode, libraries, signals, the network
# interfaces, the program's own file, the system clock and sleeping.
calls='\b(getenv|secure_getenv|setenv|unsetenv|putenv|popen|system|fork|vfork|execl|execlp|execle|execv|execvp|execve|posix_spawn|posix_spawnp|kill|isatty|getifaddrs|read_symlink|getpid|fopen|freopen|opendir|mkdir|chmod|lstat|fstat|flock|dup2|mkstemp|mkdtemp|dlopen|sigaction|signal|raise|gettimeofday|usleep|nanosleep)[[:space:]]*\(|std::(thread|jthread|this_thread)\b|system_clock::now|"/proc/'

seam() { # path, and what it uses: header or call
    case "$1" in
    src/engine/os/*/* | src/engine/platform/*/* | src/engine/net/*/*) return 0 ;;
    src/engine/os/* | src/engine/platform/*) return 1 ;; # the interfaces stay free of the system
    src/engine/sdl/*) return 0 ;;
    src/engine/time/*) [[ "$2" == call ]] ;;
    *) return 1 ;;
    esac
}

[[ -d src ]] || fail "no src/ folder in $root"
while IFS=: read -r file line text; do
    seam "$file" header && continue
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/\1/' <<<"$text")
    fail "$file:$line includes <$header>, a header of the operating system: reach it through src/engine/os, src/engine/platform or src/engine/sdl"
done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($headers)>" src || true)

while IFS=: read -r file line text; do
    seam "$file" call && continue
    # Comments may name the calls.
    code=$(sed -E 's#//.*$##' <<<"$text")
    grep -qE "$calls" <<<"$code" || continue
    what=$(grep -oE "$calls" <<<"$code" | head -1 | sed -E 's/[[:space:]]*\($//')
    fail "$file:$line calls $what, which reaches the operating system: use src/engine/os (Environment, Thread, NetworkInterfaces) or engine/time/UtcClock"
done < <(grep -rnE --include='*.h' --include='*.cpp' "$calls" src || true)

if ((status == 0)); then echo "check-seam: ok"; fi
exit $status
