#!/usr/bin/env bash
# Makes what a 32-bit ARM guest needs on top of the build machine's root to run the end-to-end
# test: Debian's armhf kernel with its modules, a static busybox for the guest's first process,
# and the armhf programs the test runs (bash, coreutils, Python, alsa-utils, kmod) with the
# libraries they need. Every package is downloaded as a file from the archive and unpacked, never
# installed, into LAYER/root with Debian's merged /usr (/bin, /sbin and /lib are links into /usr),
# so that laid over the build machine's root it adds to /usr instead of hiding it. The armhf
# libraries Padloom's own build links are already there, installed for the cross build.
#
# Usage: armhf-guest-layer.sh LAYER
#
# Prints the kernel version on its last line. The layer is made again only when the archive offers
# other package versions; the downloads are kept in LAYER/debs.
set -euo pipefail

die() { echo "armhf-guest-layer: $*" >&2; exit 1; }

[ $# -eq 1 ] || { echo "usage: $0 LAYER" >&2; exit 2; }
# depmod is in /usr/sbin, which a normal user's PATH lacks on Debian 13.
PATH=$PATH:/usr/sbin:/sbin
for tool in apt-get apt-cache dpkg-deb depmod; do
    command -v "$tool" >/dev/null || die "$tool is missing"
done
dpkg --print-foreign-architectures | grep -qx armhf \
    || die "dpkg has no armhf architecture: run scripts/install-deps.sh armhf"
mkdir -p -- "$1"
layer=$(cd -- "$1" && pwd -P)

kernel_package=$(apt-cache depends linux-image-armmp:armhf 2>/dev/null \
                 | sed -n 's/^ *Depends: \(linux-image-[^ ]*-armmp\)\(:armhf\)\{0,1\}$/\1/p' | head -n 1)
[ -n "$kernel_package" ] || die "the archive offers no linux-image-armmp for armhf: run apt-get update"
kernel_version=${kernel_package#linux-image-}

# What the guest runs, and what those need. Packages that only install or configure things
# (dpkg, base-files, perl, ...) are left out: nothing here is configured, only unpacked. Python is
# named by the packages that stand for the release's own version (3.11 in Debian 12, 3.13 in 13),
# and python3-minimal brings the python3 link to it.
programs=(busybox-static bash coreutils python3-minimal libpython3-stdlib alsa-utils kmod)
offered=" $(apt-cache policy "${programs[@]/%/:armhf}" 2>/dev/null \
    | awk '/^[^ ].*:$/ { name = $1; sub(/:$/, "", name); sub(/:armhf$/, "", name) }
           /^  Candidate: / && $2 != "(none)" { print name }' | tr '\n' ' ')"
for program in "${programs[@]}"; do
    [[ "$offered" == *" $program "* ]] \
        || die "the archive offers no $program for armhf: run apt-get update, or this release names it otherwise"
done
not_needed=" base-files debianutils dpkg install-info sysvinit-utils tar lsb-base perl-base "
packages=("$kernel_package")
while read -r name; do
    case "$not_needed" in *" ${name%:armhf} "*) continue ;; esac
    packages+=("${name%:armhf}")
done < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
             --no-replaces --no-enhances "${programs[@]/%/:armhf}" \
         | grep -E '^[a-z0-9][a-z0-9.+-]*:armhf$' | sort -u)

# NAME=VERSION of each, from one look at the archive's lists (each look takes seconds).
mapfile -t wanted < <(apt-cache policy "${packages[@]/%/:armhf}" \
    | awk '/^[^ ].*:$/ { name = $1; sub(/:$/, "", name); sub(/:armhf$/, "", name) }
           /^  Candidate: / && $2 != "(none)" { print name "=" $2 }' | sort -u)
[ ${#wanted[@]} -eq ${#packages[@]} ] \
    || die "the archive does not offer all of ${packages[*]} for armhf: run apt-get update"
key=$(printf '%s\n' "${wanted[@]}")

if [ "$(cat "$layer/key" 2>/dev/null)" != "$key" ] || [ ! -d "$layer/root" ]; then
    mkdir -p "$layer/debs"
    # apt-get names its files NAME_VERSION_ARCH.deb, with the epoch's colon escaped.
    fetch=()
    for item in "${wanted[@]}"; do
        name=${item%%=*} version=${item#*=}
        [ -s "$layer/debs/${name}_${version//:/%3a}_armhf.deb" ] || fetch+=("$name:armhf=$version")
    done
    if [ ${#fetch[@]} -gt 0 ]; then
        echo "armhf-guest-layer: downloading ${#fetch[@]} armhf packages"
        (cd "$layer/debs" && apt-get download -qq "${fetch[@]}") \
            || die "could not download ${fetch[*]}: the package lists may be older than the archive (apt-get update)"
    fi

    rm -rf "$layer/root" "$layer/root.new"
    mkdir -p "$layer/root.new/usr"
    for item in "${wanted[@]}"; do
        name=${item%%=*} version=${item#*=}
        dpkg-deb -x "$layer/debs/${name}_${version//:/%3a}_armhf.deb" "$layer/root.new"
    done
    # Debian 12's packages still put files under /bin, /sbin and /lib; its systems link those to
    # /usr, and so does the layer.
    for dir in bin sbin lib; do
        if [ -d "$layer/root.new/$dir" ] && [ ! -L "$layer/root.new/$dir" ]; then
            mkdir -p "$layer/root.new/usr/$dir"
            cp -a "$layer/root.new/$dir/." "$layer/root.new/usr/$dir/"
            rm -rf "${layer:?}/root.new/$dir"
        fi
        ln -sfn "usr/$dir" "$layer/root.new/$dir"
    done
    [ -e "$layer/root.new/usr/bin/python3" ] || die "the layer has no python3"
    depmod -b "$layer/root.new" "$kernel_version"
    [ -s "$layer/root.new/boot/vmlinuz-$kernel_version" ] || die "$kernel_package has no kernel image"
    mv "$layer/root.new" "$layer/root"
    printf '%s\n' "$key" >"$layer/key"
fi
echo "$kernel_version"
