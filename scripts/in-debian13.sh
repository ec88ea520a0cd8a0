#!/usr/bin/env bash
# Runs a command of the project's inside a Debian 13 (trixie) root, as the calling user, in the
# project's folder, which the root sees at the same path. The packages the install modes name
# (those of scripts/install-deps.sh) are installed in the root first, by that same script.
#
#   scripts/in-debian13.sh MODE... -- COMMAND [ARGS...]
#   e.g. scripts/in-debian13.sh test -- scripts/test.sh --quick
#
# The root is made with mmdebstrap from Debian's archive and kept between runs in
# ${XDG_CACHE_HOME:-~/.cache}/padloom/debian13 (PADLOOM_DEBIAN13_ROOT changes it); it is made anew
# when the archive has moved, that is when its packages have newer versions there. Its compiler
# cache is kept beside it, so a new root compiles only what its new compilers change. Needs root
# or sudo: the root is entered with chroot in a mount namespace of its own, whose mounts end with
# it.
set -euo pipefail

die() { echo "in-debian13: $*" >&2; exit 1; }

modes=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do modes+=("$1"); shift; done
[ $# -gt 1 ] || { echo "usage: $0 MODE... -- COMMAND [ARGS...]" >&2; exit 2; }
shift

project=$(cd "$(dirname "$0")/.." && pwd -P)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/padloom
root=${PADLOOM_DEBIAN13_ROOT:-$cache/debian13}
ccache_dir=$root-ccache
mirror=http://deb.debian.org/debian
sources=("deb $mirror trixie main" "deb $mirror trixie-updates main"
         "deb http://deb.debian.org/debian-security trixie-security main")

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "run as root or install sudo: the Debian 13 root is entered with chroot"
    as_root=(sudo)
fi
command -v mmdebstrap >/dev/null || die "mmdebstrap is missing: run scripts/install-deps.sh debian13"

# inside AS COMMAND...: runs COMMAND in the root, as root or as the calling user (AS is root or
# user), with only the project, the compiler cache, /dev and /proc shared with this machine.
inside()
{
    local as=$1 userspec=0:0 home=/root
    shift
    if [ "$as" = user ]; then
        userspec=$(id -u):$(id -g)
        home=/home/padloom-$(id -u)
    fi
    "${as_root[@]}" unshare --mount --propagation private -- bash -euo pipefail -c '
        root=$1 project=$2 ccache_dir=$3 userspec=$4 home=$5
        shift 5
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mkdir -p "$root$project" "$root$ccache_dir" "$root$home"
        mount --bind "$project" "$root$project"
        mount --bind "$ccache_dir" "$root$ccache_dir"
        chown "$userspec" "$root$home"
        exec chroot --userspec="$userspec" "$root" env -i --chdir="$project" \
            PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME="$home" LANG=C.UTF-8 TERM=dumb \
            CCACHE_DIR="$ccache_dir" DEBIAN_FRONTEND=noninteractive "$@"
    ' inside "$root" "$project" "$ccache_dir" "$userspec" "$home" "$@"
}

# Whether the root's packages are what the archive offers today.
current()
{
    [ -f "$root/etc/debian_version" ] && [ -f "$root/.made" ] || return 1
    inside root apt-get update -qq >/dev/null || return 1
    ! inside root apt-get -s -qq dist-upgrade | grep -q '^Inst '
}

"${as_root[@]}" mkdir -p "$cache" "$ccache_dir"
"${as_root[@]}" chown "$(id -u):$(id -g)" "$ccache_dir"
if ! current; then
    echo "in-debian13: making a Debian 13 root in $root"
    "${as_root[@]}" rm -rf "$root.new"
    "${as_root[@]}" mmdebstrap --quiet --mode=root --variant=apt trixie "$root.new" "${sources[@]}" \
        || die "mmdebstrap could not make the root from $mirror"
    "${as_root[@]}" rm -rf "$root"
    "${as_root[@]}" mv "$root.new" "$root"
    "${as_root[@]}" touch "$root/.made"
fi

# A name for the calling user in the root, for the programs that look one up.
if [ "$(id -u)" -ne 0 ] && ! grep -q "^[^:]*:[^:]*:$(id -u):" "$root/etc/passwd"; then
    echo "padloom-$(id -u):x:$(id -u):$(id -g)::/home/padloom-$(id -u):/bin/bash" | "${as_root[@]}" tee -a "$root/etc/passwd" >/dev/null
fi
inside root scripts/install-deps.sh "${modes[@]}"
inside user "$@"
