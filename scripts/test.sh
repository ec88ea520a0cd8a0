#!/usr/bin/env bash
# Installs what is missing, builds Padloom with its tests and runs every test, stage by stage:
#   format    every source file is as clang-format leaves it (.clang-format)
#   plain     this machine's build: unit, component, application, packaging and kernel end-to-end tests
#   tsan      the unit and component tests under ThreadSanitizer
#   asan      the same under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, with
#             short runs of the fuzz targets (clang's build)
#   armhf     the 32-bit ARM boards' build under qemu-arm and Debian's armhf kernel, with its package
#   debian13  a Debian 13 root, with its newer LLVM: the format stage again, the tidy stage (clang-tidy
#             over Source/, .clang-tidy), and the 64-bit ARM boards' build (the arm64 stage), whose
#             unit, component and application tests run under qemu-aarch64 and whose package is checked
# Exits non-zero on any failure. Starts a private X server when there is no DISPLAY.
#
#   scripts/test.sh                  every stage, as CI runs it
#   scripts/test.sh --quick          the plain build's unit and component tests only, for development
#   scripts/test.sh --stage NAME...  the stages named (tidy and arm64 too: the debian13 stage's parts on
#                                    this machine)
set -euo pipefail
usage() { echo "usage: $0 [--quick | --stage format|plain|tsan|asan|armhf|tidy|arm64|debian13...]" >&2; exit 2; }
stages=(format plain tsan asan armhf debian13)
case "${1:-}" in
    --quick) stages=(quick) ;;
    --stage) shift; [ $# -gt 0 ] || usage; stages=("$@") ;;
    "") ;;
    *) usage ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLOOM_BUILD_DIR:-$root/build}
jobs=$(nproc)

modes=(test)
for stage in "${stages[@]}"; do
    case "$stage" in
        quick|tsan) ;;
        format|tidy) modes+=(checks) ;;
        plain)    modes+=(kernel) ;;
        asan)     modes+=(sanitizers) ;;
        armhf)    modes+=(armhf kernel deb) ;;
        arm64)    modes+=(arm64 deb) ;;
        debian13) modes+=(debian13) ;;
        *)        usage ;;
    esac
done
"$root/scripts/install-deps.sh" "${modes[@]}"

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

# A boards' build: its tests run under qemu-user, which ctest and the application scripts start
# explicitly (nothing is registered with binfmt); then the package that scripts/build-deb.sh makes
# for the boards is checked as the plain build's is.
board_stage()
{
    local arch=$1 toolchain=$2
    build_and_test "$build-$arch" "" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain.cmake" -- --label-exclude package
    "$root/scripts/build-deb.sh" "$arch"
    bash "$root/Tests/packaging/package_test.sh" "$build-deb-$arch" "$build-deb-$arch"/padloom_*_"$arch".deb
}

for stage in "${stages[@]}"; do
    echo "=== stage $stage ($(date -u +%H:%M:%S))"
    case "$stage" in
        format)
            find "$root/Source" "$root/Tests" "$root/Tools" "$root/Fuzz" "$root/Benchmarks" -name '*.cpp' -o -name '*.h' -o -name '*.c' \
                | sort | xargs clang-format --dry-run --Werror
            echo "every source file is as $(clang-format --version | sed 's/.*clang-format version \([0-9.]*\).*/clang-format \1/') leaves it" ;;
        # Configured as the plain build is; the window's icons are the one generated header.
        tidy)
            cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPADLOOM_BUILD_TESTS=ON -DPADLOOM_SANITIZER=
            cmake --build "$build" --target padloom_icons
            python3 "$root/scripts/tidy.py" "$build" ;;
        quick)
            build_and_test "$build" "" -- --label-regex unit ;;
        plain)
            build_and_test "$build" "" -- ;;
        # The application, packaging and end-to-end tests use the real binary and are left to the
        # plain and the boards' builds; the sanitizer builds run the unit and component tests.
        tsan)
            TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
                build_and_test "$build-tsan" thread -- --label-regex unit ;;
        # libFuzzer comes with clang, so this build is clang's; it runs the suite and the fuzz targets.
        asan)
            ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" CC=clang CXX=clang++ \
                build_and_test "$build-asan" address -DPADLOOM_FUZZ=ON -- --label-regex "unit|fuzz" ;;
        # Its end-to-end test boots Debian's armhf kernel under qemu-system-arm.
        armhf)
            board_stage armhf arm-linux-gnueabihf ;;
        arm64)
            board_stage arm64 aarch64-linux-gnu ;;
        # Debian 13's compilers and JUCE 8 build the arm64 boards', whose systems are Debian 13's. Its
        # own build folders keep this machine's apart.
        debian13)
            "$root/scripts/in-debian13.sh" test checks arm64 deb -- \
                env PADLOOM_BUILD_DIR="$build-debian13" scripts/test.sh --stage format tidy arm64 ;;
    esac
done
echo "=== every stage passed ($(date -u +%H:%M:%S))"
