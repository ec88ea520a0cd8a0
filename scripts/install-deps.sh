#!/usr/bin/env bash
# Installs the Debian packages that Padloom needs and that are missing, on Debian 12 or 13 (every
# name here is one both releases know).
# Usage: install-deps.sh [--installed] MODE...
#   --installed  installs nothing: exits 0 when every package of the modes is there, else 1
#   run        builds and starts Padloom
#   test       also builds and runs the unit, component, application and package tests
#   checks     the layout and static analysis checks (clang-format, clang-tidy)
#   kernel     the end-to-end tests that boot Debian's kernel under qemu-system-x86_64
#   sanitizers the clang build with AddressSanitizer and libFuzzer
#   deb        builds a Debian package
#   armhf      cross-builds for 32-bit ARM boards and runs the result under qemu-user, and under
#              qemu-system-arm for the kernel test
#   arm64      cross-builds for 64-bit ARM boards and runs the result under qemu-user
#   debian13   makes a Debian 13 root with mmdebstrap for the test command's stage there
# The cross modes add their architecture to dpkg first. Installing the :ARCH libraries upgrades
# their amd64 twins to the same version, as Multi-Arch requires.
set -euo pipefail

build_packages=(cmake make g++ pkg-config ccache juce-modules-source libhidapi-dev libudev-dev libasound2-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick libx11-dev desktop-file-utils
    appstream dpkg-dev lintian python3)
kernel_packages=(qemu-system-x86 busybox-static linux-image-amd64 kmod alsa-utils cpio fluidsynth timgm6mb-soundfont
    python3-numpy)
sanitizer_packages=(clang libclang-rt-dev)
check_packages=(clang-format clang-tidy)
# JUCE itself is not among them: juce-modules-source:ARCH would remove the amd64 one, whose CMake
# config and juceaide serve the cross build (cmake/debian-cross.cmake).
cross_packages()
{
    local arch=$1
    echo "crossbuild-essential-$arch qemu-user"
    printf '%s:'"$arch"' ' libhidapi-dev libudev-dev libgtest-dev libgmock-dev libbenchmark-dev \
        libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxrender-dev \
        libfreetype-dev libfontconfig-dev libasound2-dev libpng-dev libjpeg-dev
}
deb_packages=(dpkg-dev)

usage="usage: $0 [--installed] run|test|checks|kernel|sanitizers|deb|armhf|arm64|debian13..."
only_check=false
[ "${1:-}" != --installed ] || { only_check=true; shift; }
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
wanted=("${build_packages[@]}")
for mode in "$@"; do
    case "$mode" in
        run)        ;;
        test)       wanted+=("${test_packages[@]}") ;;
        checks)     wanted+=("${check_packages[@]}") ;;
        kernel)     wanted+=("${kernel_packages[@]}") ;;
        sanitizers) wanted+=("${sanitizer_packages[@]}") ;;
        deb)        wanted+=("${deb_packages[@]}") ;;
        armhf)      wanted+=($(cross_packages armhf) qemu-system-arm) ;;
        arm64)      wanted+=($(cross_packages arm64)) ;;
        debian13)   wanted+=(mmdebstrap) ;;
        *)          echo "$usage" >&2; exit 2 ;;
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
$only_check && exit 1

echo "Installing missing packages: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo: packages are missing." >&2; exit 1; }
    as_root=(sudo)
fi
for arch in armhf arm64; do
    if [[ " ${missing[*]}" == *:$arch* ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        "${as_root[@]}" dpkg --add-architecture "$arch"
    fi
done
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
