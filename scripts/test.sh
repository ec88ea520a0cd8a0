#!/usr/bin/env bash
# Installs what is missing, builds Padloom with its tests and runs every test: the plain build
# (unit, component, application, packaging and kernel end-to-end tests), then the unit and component
# suite again under ThreadSanitizer, and under AddressSanitizer with UndefinedBehaviorSanitizer and
# LeakSanitizer together with short runs of the fuzz targets, and last the build for 32-bit ARM
# boards under qemu-arm and Debian's armhf kernel, with its Debian package. Exits non-zero on any failure. Starts a private X
# server when there is no DISPLAY.
#
#   scripts/test.sh           everything, as CI runs it
#   scripts/test.sh --quick   the plain build's unit and component tests only, for development
set -euo pipefail
quick=false
case "${1:-}" in
    --quick) quick=true ;;
    "") ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLOOM_BUILD_DIR:-$root/build}
jobs=$(nproc)

if $quick; then
    "$root/scripts/install-deps.sh" test
else
    "$root/scripts/install-deps.sh" test armhf
fi

source "$root/scripts/xvfb.sh"
start_xvfb_unless_display

# build_and_test DIR SANITIZER CMAKE_ARGS... -- CTEST_ARGS...
build_and_test()
{
    local dir=$1 sanitizer=$2 configure=()
    shift 2
    while [ "$1" != -- ]; do configure+=("$1"); shift; done
    shift
    echo "=== build ${dir##*/} (sanitizer: ${sanitizer:-none})"
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPADLOOM_BUILD_TESTS=ON -DPADLOOM_SANITIZER="$sanitizer" "${configure[@]}"
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j2 "$@"
}

if $quick; then
    build_and_test "$build" "" -- --label-regex unit
    exit 0
fi

build_and_test "$build" "" --

# The application, packaging and end-to-end tests use the real binary and are left to the plain
# build; the sanitizer builds run the unit and component tests.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build_and_test "$build-tsan" thread -- --label-regex unit

# libFuzzer comes with clang, so this build is clang's; it runs the suite and the fuzz targets.
export ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
CC=clang CXX=clang++ build_and_test "$build-asan" address -DPADLOOM_FUZZ=ON -- --label-regex "unit|fuzz"

# The boards' build (armhf): the unit, component and application tests run under qemu-arm, which
# ctest and the application scripts start explicitly (nothing is registered with binfmt), and the
# kernel end-to-end test boots Debian's armhf kernel under qemu-system-arm; then the package that
# scripts/build-deb.sh makes for the boards is checked as the plain build's is.
armhf_stage()
{
    build_and_test "$build-armhf" "" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-gnueabihf.cmake" -- --label-exclude package
    "$root/scripts/build-deb.sh" armhf
    bash "$root/Tests/packaging/package_test.sh" "$build-deb-armhf" "$build"-deb-armhf/padloom_*_armhf.deb
}

armhf_stage
