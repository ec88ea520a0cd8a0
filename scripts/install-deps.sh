#!/usr/bin/env bash
# Installs the Debian packages that Padloom needs and that are missing.
# Usage: install-deps.sh run|test   ("run" builds and starts Padloom; "test" also builds the tests)
set -euo pipefail

build_packages=(cmake make g++ pkg-config ccache juce-modules-source libhidapi-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick libx11-dev desktop-file-utils appstream dpkg-dev clang libclang-rt-14-dev python3 qemu-system-x86 busybox-static linux-image-amd64 alsa-utils cpio)

case "${1:-}" in
    run)  wanted=("${build_packages[@]}") ;;
    test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo: packages are missing." >&2; exit 1; }
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
