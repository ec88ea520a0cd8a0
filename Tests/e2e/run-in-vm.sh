#!/usr/bin/env bash
# Runs one command as root inside a throwaway Linux guest under qemu and
# returns its exit status, so end-to-end tests get a real kernel (uhid,
# hidraw, ALSA sequencer) without touching the host's devices.
#
# Usage: run-in-vm.sh [--armhf LAYER] WORKDIR COMMAND [ARGS...]
#
# The guest boots Debian's installed kernel (linux-image-amd64) with a small
# busybox initramfs built here, and sees the host's / read-only through 9p
# with a RAM overlay on top, so it can write anywhere without changing the
# host. With --armhf the guest is a 32-bit ARM board (qemu-system-arm, the
# "virt" machine) booting the armhf kernel of LAYER, which armhf-guest-layer.sh
# makes: LAYER/root lies between the host's / and the overlay, so the guest
# runs its armhf programs and the host's armhf libraries. WORKDIR is created if needed and shared read-write at the same path:
# it is the one place where the guest's writes reach the host. The command
# runs in the directory this script was started from, with stdin from
# /dev/null and its output on this script's stdout (the guest's serial
# console). The guest sees the host's files in /tmp too (X lock files
# among them, so a guest X server picks a display number that is free
# there), but /run starts empty.
#
# KVM is used only when it works: some machines have a writable /dev/kvm on
# which a guest hangs at boot, so a KVM guest that has not reached its init
# within RUN_IN_VM_KVM_PROBE seconds (default 30) is killed and the run starts
# again under emulation (TCG). The run says which it used; the command sees it
# as RUN_IN_VM_ACCEL (kvm or tcg), so it can allow an emulated guest more time.
#
# Environment: RUN_IN_VM_TIMEOUT (seconds) bounds the whole run: by default
# 240 under KVM, 900 under emulation, 1200 for an armhf guest, whose every
# instruction is translated. Only PATH, LANG, LC_ALL and CI are passed on from
# the host; pass anything else explicitly, e.g. run-in-vm.sh DIR env FOO=bar
# COMMAND. The command may write logs to the folder RUN_IN_VM_LOGS: when the
# guest fails, times out or gives a non-zero status, the tail of the guest's
# console and of each of those logs is printed. One run at a time per WORKDIR.
set -euo pipefail

die() { echo "run-in-vm: $*" >&2; exit 1; }

usage() { echo "usage: $0 [--armhf LAYER] WORKDIR COMMAND [ARGS...]" >&2; exit 2; }
layer=
if [ "${1:-}" = --armhf ]; then
    [ $# -ge 2 ] || usage
    layer=$(cd -- "$2" && pwd -P)/root
    [ -d "$layer" ] || die "$layer is missing: make it with armhf-guest-layer.sh"
    shift 2
fi
[ $# -ge 2 ] || usage
mkdir -p -- "$1"
workdir=$(cd -- "$1" && pwd -P)
shift
state="$workdir/run-in-vm"
mkdir -p "$state"

if [ -n "$layer" ]; then
    qemu=qemu-system-arm
    # The layer's kernel, busybox and modprobe are the guest's own.
    installed=$layer
    busybox=$layer/usr/bin/busybox
    [ -x "$busybox" ] || die "$busybox is missing from the layer"
else
    qemu=qemu-system-x86_64
    # The guest loads further modules with the host's modprobe from the shared
    # root, so the kernel must be one whose modules are installed here.
    installed=
    busybox=/bin/busybox
    if [ ! -x "$busybox" ] || ldd "$busybox" >/dev/null 2>&1; then
        die "$busybox is not the static busybox: install busybox-static"
    fi
fi
for tool in "$qemu" cpio gzip timeout sha256sum; do
    command -v "$tool" >/dev/null || die "$tool is missing: run scripts/install-deps.sh kernel${layer:+ armhf}"
done

kernel_version=
for version in $(cd "$installed/lib/modules" 2>/dev/null && printf '%s\n' * | sort -V); do
    [ -e "$installed/boot/vmlinuz-$version" ] && [ -e "$installed/lib/modules/$version/modules.dep" ] \
        && kernel_version=$version
done
[ -n "$kernel_version" ] \
    || die "no kernel with both $installed/boot/vmlinuz-VERSION and $installed/lib/modules/VERSION: install linux-image-amd64"
kernel="$installed/boot/vmlinuz-$kernel_version"
modules="$installed/lib/modules/$kernel_version"
[ -r "$kernel" ] || die "$kernel is not readable by $(id -un) (it is often root-only): run as root"

# Just enough to reach the shared root; everything else is loaded by modprobe
# once it is mounted.
boot_modules=(virtio_pci 9pnet_virtio 9p overlay)

# PID 1 of the guest. It stays in the initramfs and runs the command chrooted
# into the shared root, so that it still owns the console and the power
# switch whatever the command does.
guest_init=$(cat <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t devtmpfs devtmpfs /dev
exec </dev/null >/dev/console 2>&1
# Plain \n line ends, so the host can log the output as it is.
stty -F /dev/console -onlcr
# The host waits for this line to know that the guest booted.
echo "run-in-vm (guest): booted"
mount -t proc proc /proc
mount -t sysfs sysfs /sys

# Kernel threads and zombies have an empty command line.
others_running() {
    for dir in /proc/[0-9]*; do
        [ "$dir" = /proc/1 ] && continue
        line=
        read -r line <"$dir/cmdline" 2>/dev/null
        [ -n "$line" ] && return 0
    done
    return 1
}
# Whatever the command left running (an Xvfb, say) gets a chance to exit
# cleanly: at power off the shares vanish under it and it would crash.
halt_guest() {
    kill -TERM -1 2>/dev/null
    for tick in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
        others_running || break
        sleep 0.1
    done
    kill -KILL -1 2>/dev/null
    sync
    echo 0 >/proc/sys/kernel/printk
    poweroff -f
    echo o >/proc/sysrq-trigger
    sleep 10
}
fail() {
    echo "run-in-vm (guest): $*"
    halt_guest
}

while read -r module; do
    insmod "/modules/$module" || fail "cannot load $module"
done </modules/order

mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,ro hostroot /lower \
    || fail "cannot mount the host's root over 9p"
lower=/lower
# A guest of another architecture has its programs in a layer of their own.
if [ -d /layer ]; then
    mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,ro hostlayer /layer \
        || fail "cannot mount the guest's layer over 9p"
    lower=/layer:/lower
fi
mount -t tmpfs -o mode=0755 tmpfs /rw
mkdir /rw/upper /rw/work
mount -t overlay -o lowerdir=$lower,upperdir=/rw/upper,workdir=/rw/work overlay /newroot \
    || fail "cannot put a writable overlay on the shared root"
# /run starts empty at every boot. /tmp and /var/tmp keep the host's files, since a checkout or a
# build may live there; what the guest writes to them stays in the guest.
mount -t tmpfs -o mode=0755 tmpfs /newroot/run
mount -t proc proc /newroot/proc
mount -t sysfs sysfs /newroot/sys
mount -t devtmpfs devtmpfs /newroot/dev
mkdir -p /newroot/dev/pts /newroot/dev/shm
mount -t devpts -o mode=0620,ptmxmode=0666 devpts /newroot/dev/pts
mount -t tmpfs -o mode=1777 tmpfs /newroot/dev/shm
# bash needs /dev/fd for process substitution; devtmpfs leaves it to udev.
ln -sf /proc/self/fd /newroot/dev/fd
ln -sf /proc/self/fd/0 /newroot/dev/stdin
ln -sf /proc/self/fd/1 /newroot/dev/stdout
ln -sf /proc/self/fd/2 /newroot/dev/stderr
# Without a NIC only loopback exists, and it starts down.
ip link set lo up
# The host's name, which its /etc/hosts resolves.
[ -s /newroot/etc/hostname ] && hostname -F /newroot/etc/hostname

# The work share arrives under a fixed name; its host path is in a file in it.
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=mmap hostwork /share \
    || fail "cannot mount the work folder over 9p"
read -r workdir </share/run-in-vm/workdir
mkdir -p "/newroot$workdir"
mount --move /share "/newroot$workdir"
state="/newroot$workdir/run-in-vm"

chroot /newroot /sbin/modprobe -a uhid hid-generic snd-seq \
    || fail "cannot load the uhid, hid-generic and snd-seq modules"
# Debian builds hidraw into hid.ko; other kernels may ship it on its own.
chroot /newroot /sbin/modprobe -q hidraw 2>/dev/null
[ -c /newroot/dev/uhid ] && [ -c /newroot/dev/snd/seq ] \
    || fail "/dev/uhid or /dev/snd/seq did not appear"

chroot /newroot /usr/bin/env -i /bin/bash "$workdir/run-in-vm/command.sh" </dev/null
status=$?
echo "$status" >"$state/status"
echo "run-in-vm: guest command finished with status $status"
halt_guest
EOF
)

# Rebuild the initramfs only when the kernel, busybox or init change.
initramfs="$state/initramfs-$kernel_version.cpio.gz"
key=$( { printf '%s\n' "$guest_init" "${boot_modules[@]}" "$layer"
         stat -Lc '%n %s %Y' "$busybox" "$modules/modules.dep"; } | sha256sum)
if [ ! -s "$initramfs" ] || [ "$(cat "$initramfs.key" 2>/dev/null)" != "$key" ]; then
    tree=$(mktemp -d "$state/initramfs.XXXXXX")
    trap 'rm -rf "$tree"' EXIT
    mkdir -p "$tree"/{bin,dev,proc,sys,lower,rw,newroot,share,modules}
    [ -z "$layer" ] || mkdir "$tree/layer"
    cp "$busybox" "$tree/bin/busybox"
    printf '%s\n' "$guest_init" >"$tree/init"
    chmod 0755 "$tree/init"
    # modules.dep lists every module's dependencies, deepest last; loading
    # them in reverse, then the module, needs no modprobe in the initramfs.
    loaded=" " order=()
    for wanted in "${boot_modules[@]}"; do
        pattern="(^|/)${wanted//_/[-_]}\.ko(\.(xz|zst|gz))?"
        grep -qE "$pattern\$" "$modules/modules.builtin" 2>/dev/null && continue
        line=$(grep -E "$pattern:" "$modules/modules.dep") \
            || die "module $wanted is not in $modules/modules.dep"
        read -r -a chain <<<"${line/:/}"
        for (( i = ${#chain[@]} - 1; i >= 1; i-- )); do order+=("${chain[i]}"); done
        order+=("${chain[0]}")
    done
    for path in "${order[@]}"; do
        name=$(basename "$path"); name=${name%%.ko*}.ko
        case "$loaded" in *" $name "*) continue ;; esac
        loaded+="$name "
        # busybox insmod cannot read compressed modules.
        case "$path" in
            *.ko.xz)  xz -dc "$modules/$path" ;;
            *.ko.zst) zstd -qdc "$modules/$path" ;;
            *.ko.gz)  gzip -dc "$modules/$path" ;;
            *)        cat "$modules/$path" ;;
        esac >"$tree/modules/$name"
        echo "$name" >>"$tree/modules/order"
    done
    (cd "$tree" && find . | cpio --quiet -o -H newc -R 0:0) | gzip -1 >"$initramfs.tmp"
    mv "$initramfs.tmp" "$initramfs"
    echo "$key" >"$initramfs.key"
    rm -rf "$tree"
    trap - EXIT
fi

logs="$state/logs"
rm -rf "$logs" && mkdir -p "$logs"
console="$state/console.log"

# bash runs it because printf %q may emit bash-only quoting. The accelerator is read from a file
# of the work share, since which one the guest runs under is known only once it has booted.
{
    echo '#!/bin/bash'
    printf 'cd -- %q || exit 125\n' "$(pwd -P)"
    # The command runs as root there: root's programs (modprobe) are on its path, which a normal
    # user's on Debian lacks.
    printf 'export PATH=%q HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb\n' "$PATH:/usr/sbin:/sbin"
    printf 'export LANG=%q\n' "${LANG:-C.UTF-8}"
    [ -n "${LC_ALL:-}" ] && printf 'export LC_ALL=%q\n' "$LC_ALL"
    [ -n "${CI:-}" ] && printf 'export CI=%q\n' "$CI"
    printf 'export RUN_IN_VM_LOGS=%q\n' "$workdir/run-in-vm/logs"
    printf 'read -r RUN_IN_VM_ACCEL <%q && export RUN_IN_VM_ACCEL\n' "$workdir/run-in-vm/accel"
    printf 'exec'; printf ' %q' "$@"; echo
} >"$state/command.sh"
printf '%s\n' "$workdir" >"$state/workdir"

if [ -n "$layer" ]; then
    machine=(-M virt,highmem=off -cpu cortex-a15)
    console_device=ttyAMA0
    layer_share=(-virtfs "local,path=${layer//,/,,},mount_tag=hostlayer,security_model=none,readonly=on,multidevs=remap")
else
    machine=(-cpu max)
    console_device=ttyS0
    layer_share=()
fi

runner=
trap '[ -z "$runner" ] || kill -TERM "$runner" 2>/dev/null; wait; die "interrupted; guest killed"' INT TERM HUP

# boot ACCEL SECONDS: starts the guest in the background ($runner) with its console in $console.
# -no-reboot turns a guest panic (panic=-1 reboots at once) into qemu exiting. timeout runs in its
# own process group, out of reach of the terminal's Ctrl-C, so an interrupt is passed on by hand.
boot()
{
    local accel=$1 seconds=$2 options=(-accel 'tcg,thread=multi' "${machine[@]}")
    [ "$accel" = kvm ] && options=(-accel kvm -cpu host)
    echo "$accel" >"$state/accel"
    rm -f "$state/status"
    : >"$console"
    timeout --kill-after=10 "$seconds" "$qemu" \
        "${options[@]}" -smp 2 -m 1024 -nic none -display none -no-reboot \
        -chardev "file,id=console,path=$console" -serial chardev:console -monitor none \
        -kernel "$kernel" -initrd "$initramfs" \
        -append "console=$console_device quiet loglevel=3 panic=-1 rdinit=/init" \
        -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
        -virtfs "local,path=${workdir//,/,,},mount_tag=hostwork,security_model=none,multidevs=remap" \
        "${layer_share[@]}" \
        </dev/null &
    runner=$!
}

# booted_within SECONDS: whether the guest's init has spoken by then (false as soon as qemu ends).
booted_within()
{
    local deadline=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$deadline" ]; do
        grep -q '^run-in-vm (guest): booted' "$console" 2>/dev/null && return 0
        kill -0 "$runner" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

# Prints what the guest wrote, as it comes, until qemu ends; returns qemu's status.
follow()
{
    local status=0
    tail -n +1 -f --pid="$runner" "$console" &
    local follower=$!
    wait "$runner" || status=$?
    wait "$follower" 2>/dev/null || true
    return "$status"
}

print_tails()
{
    echo "run-in-vm: the last lines of the guest's console:"
    tail -n 40 "$console" | sed 's/^/    console| /'
    local log
    for log in "$logs"/*; do
        [ -s "$log" ] || continue
        echo "run-in-vm: the last lines of ${log##*/}:"
        tail -n 30 "$log" | sed 's/^/    /'
    done
}

kvm_probe=${RUN_IN_VM_KVM_PROBE:-30}
accel=tcg
if [ -z "$layer" ] && [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    accel=kvm
    boot kvm "${RUN_IN_VM_TIMEOUT:-240}"
    if ! booted_within "$kvm_probe"; then
        kill -TERM "$runner" 2>/dev/null || true
        wait "$runner" 2>/dev/null || true
        echo "run-in-vm: no guest booted under KVM within $kvm_probe s (this machine's /dev/kvm does not work); using emulation (TCG)"
        accel=tcg
    fi
fi
if [ "$accel" = tcg ]; then
    default_timeout=900
    [ -z "$layer" ] || default_timeout=1200
    boot tcg "${RUN_IN_VM_TIMEOUT:-$default_timeout}"
fi
timeout_seconds=${RUN_IN_VM_TIMEOUT:-$([ "$accel" = kvm ] && echo 240 || echo "$default_timeout")}
echo "run-in-vm: $qemu with ${accel^^}, at most $timeout_seconds s"

qemu_status=0
follow || qemu_status=$?
trap - INT TERM HUP

if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
    print_tails
    die "timed out after $timeout_seconds s (RUN_IN_VM_TIMEOUT); guest killed"
fi
if [ "$qemu_status" -ne 0 ]; then
    print_tails
    die "qemu failed with status $qemu_status"
fi
if [ ! -s "$state/status" ]; then
    print_tails
    die "the guest left no exit status: it failed to boot, panicked or powered off early"
fi
status=$(cat "$state/status")
[[ "$status" =~ ^[0-9]+$ ]] || die "unreadable guest exit status '$status'"
[ "$status" -eq 0 ] || print_tails
exit "$status"
