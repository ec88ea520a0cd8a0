#!/usr/bin/env bash
# Installs the Debian packages that Padloom needs and that are missing.
# Usage: install-deps.sh MODE...
#   run    builds and starts Padloom
#   test   also builds and runs the tests
#   deb    builds a Debian package
#   armhf  cross-builds for 32-bit ARM boards and runs the result under qemu-user, and under
#          qemu-system-arm for the kernel test; adds the armhf architecture to dpkg first.
#          Installing the :armhf libraries upgrades their amd64 twins to the same version, as
#          Multi-Arch requires.
set -euo pipefail

build_packages=(cmake make g++ pkg-config ccache juce-modules-source libhidapi-dev libudev-dev libasound2-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick libx11-dev desktop-file-utils appstream dpkg-dev clang libclang-rt-14-dev python3 qemu-system-x86 busybox-static linux-image-amd64 alsa-utils cpio lintian
    fluidsynth timgm6mb-soundfont python3-numpy)
# JUCE itself is not among them: juce-modules-source:armhf would remove the amd64 one, whose CMake
# config and juceaide serve the cross build (cmake/arm-linux-gnueabihf.cmake).
armhf_packages=(crossbuild-essential-armhf qemu-user qemu-system-arm
    libhidapi-dev:armhf libudev-dev:armhf libgtest-dev:armhf libgmock-dev:armhf libbenchmark-dev:armhf
    libx11-dev:armhf libxext-dev:armhf libxinerama-dev:armhf libxrandr-dev:armhf libxcursor-dev:armhf
    libxcomposite-dev:armhf libxrender-dev:armhf libfreetype-dev:armhf libasound2-dev:armhf
    libpng-dev:armhf libjpeg-dev:armhf)

deb_packages=(dpkg-dev)

[ $# -gt 0 ] || { echo "usage: $0 run|test|deb|armhf..." >&2; exit 2; }
wanted=("${build_packages[@]}")
for mode in "$@"; do
    case "$mode" in
        run)   ;;
        test)  wanted+=("${test_packages[@]}") ;;
        deb)   wanted+=("${deb_packages[@]}") ;;
        armhf) wanted+=("${armhf_packages[@]}") ;;
        *)     echo "usage: $0 run|test|deb|armhf..." >&2; exit 2 ;;
    esac
done

# NAME[:ARCH]: installed for that architecture (this machine's when none is named) or for all. With
# a second architecture, a plain name stands for one package per architecture.
machine=$(dpkg --print-architecture)
installed()
{
    local name=${1%%:*} arch=${1#*:}
    [ "$arch" != "$1" ] || arch=$machine
    dpkg-query -W -f='${Status} ${Architecture}\n' "$name" 2>/dev/null | grep -q -x -E "install ok installed ($arch|all)"
}

missing=()
for package in "${wanted[@]}"; do
    installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo: packages are missing." >&2; exit 1; }
    as_root=(sudo)
fi
if [[ " ${missing[*]}" == *:armhf* ]] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
    "${as_root[@]}" dpkg --add-architecture armhf
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
