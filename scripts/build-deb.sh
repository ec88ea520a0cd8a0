#!/usr/bin/env bash
# Installs what is missing, builds Padloom and the virtual controller for an architecture and
# writes Padloom's Debian package; the last line printed is the package's path.
#   scripts/build-deb.sh [amd64|armhf|arm64]   (default: this machine's architecture)
# armhf, for 32-bit ARM boards, and arm64, for 64-bit ones, are cross-built on an amd64 Debian
# machine with cmake/arm-linux-gnueabihf.cmake and cmake/aarch64-linux-gnu.cmake. The build goes
# to build-deb-ARCH/ (PADLOOM_BUILD_DIR changes the "build" part), and the package beside it in
# that folder: padloom_VERSION_ARCH.deb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
machine=$(dpkg --print-architecture)
arch=${1:-$machine}
build=${PADLOOM_BUILD_DIR:-$root/build}-deb-$arch

configure=()
if [ "$arch" = "$machine" ]; then
    "$root/scripts/install-deps.sh" deb
elif [ "$machine" = amd64 ] && [ "$arch" = armhf ]; then
    "$root/scripts/install-deps.sh" deb armhf
    configure=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-gnueabihf.cmake")
elif [ "$machine" = amd64 ] && [ "$arch" = arm64 ]; then
    "$root/scripts/install-deps.sh" deb arm64
    configure=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake")
else
    echo "usage: $0 [amd64|armhf|arm64]   (the boards' are built on an amd64 machine; this one is $machine)" >&2
    exit 2
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPADLOOM_BUILD_TESTS=OFF "${configure[@]}"
cmake --build "$build" -j"$(nproc)" --target Padloom padloom-virtual-controller
rm -f "$build"/padloom_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/padloom_*_"$arch".deb
