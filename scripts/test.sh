#!/usr/bin/env bash
# Installs what is missing, builds Padloom with its tests and runs every test: the plain build
# (unit, component, application and packaging tests), the unit and component suite again under
# ThreadSanitizer and under AddressSanitizer with UndefinedBehaviorSanitizer and LeakSanitizer,
# and a short fixed run of each fuzz target (clang, libFuzzer). Exits non-zero on any failure. Starts a private X server when there is no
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

export ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
build_and_test "$build-asan" address --exclude-regex '^(app|package)\.'

echo "=== build ${build##*/}-fuzz (clang, libFuzzer, sanitizer: address)"
CC=clang CXX=clang++ cmake -S "$root" -B "$build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPADLOOM_SANITIZER=address -DPADLOOM_FUZZ=ON
cmake --build "$build-fuzz" -j"$jobs" --target fuzz_preset fuzz_device_input
ctest --test-dir "$build-fuzz" --output-on-failure --tests-regex '^fuzz\.'
