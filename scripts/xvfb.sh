# Sourced by the test scripts: start_xvfb_unless_display starts Xvfb on a free display number when
# DISPLAY is unset, exports DISPLAY, and stops the server when the calling script exits.
# -noreset keeps atoms alive between clients, as a desktop session does.

start_xvfb_unless_display()
{
    [ -n "${DISPLAY:-}" ] && return 0
    local number=99
    # A server in another root (a chroot's /tmp) still holds the abstract socket of its number.
    while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ] \
          || grep -q "@/tmp/.X11-unix/X${number}\$" /proc/net/unix 2>/dev/null; do
        number=$((number + 1))
    done
    Xvfb ":${number}" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
    export DISPLAY=":${number}"
    for _ in $(seq 1 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Xvfb did not start on ${DISPLAY}" >&2
    return 1
}
