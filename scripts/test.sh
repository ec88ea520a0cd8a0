#!/usr/bin/env bash
# Installs what is missing, builds Padloom with its tests and runs every test: the plain build
# (unit, component, application and packaging tests), then the unit and component suite again
# under ThreadSanitizer. Exits non-zero on any failure. Starts a private X server when there is no
# DISPLAY.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLOOM_BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/install-deps.sh" test

source "$root/scripts/xvfb.sh"
start_xvfb_unless_display

# build_and_test DIR SANITIZER CTEST_ARGS...
build_and_test()
{
    local dir=$1 sanitizer=$2
    shift 2
    echo "=== build ${dir##*/} (sanitizer: ${sanitizer:-none})"
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPADLOOM_SANITIZER="$sanitizer"
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j2 "$@"
}

build_and_test "$build" ""

# The application and packaging tests use the real binary and are left to the plain build.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build_and_test "$build-tsan" thread --exclude-regex '^(app|package)\.'

