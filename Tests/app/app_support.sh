# Sourced by the application tests: start the real Padloom in the current X display, find its
# window, look at it and wait for it to end. Each test runs alone (the pointer is shared).
#
#   source app_support.sh APP WM_CLOSE
#
# A cross build's programs cannot run here by themselves: ctest passes the emulator that runs
# them (for example qemu-arm) in PADLOOM_EMULATOR, and every start goes through it.
source "$(dirname "${BASH_SOURCE[0]}")/limits.sh"
read -r -a emulator <<< "${PADLOOM_EMULATOR:-}"
# --verbose: the tests read the steps Padloom prints to see what it did.
app=("${emulator[@]}" "$1" --verbose)
wm_close=("${emulator[@]}" "$2")
shots=${PADLOOM_SCREENSHOTS:-$PWD/screenshots}
mkdir -p "$shots"
log=$(mktemp)
pid=""
window=""
trap 'rm -f "$log"; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null' EXIT

fail() { echo "FAIL: $*"; echo "--- application output:"; cat "$log"; exit 1; }

# Prints the id and geometry of the application's one visible window titled "Padloom"; prints
# nothing while there is none, or more than one.
visible_window()
{
    local found
    found=$(xdotool search --onlyvisible --pid "$pid" --name '^Padloom$' 2>/dev/null)
    [ -n "$found" ] && [ "$(wc -l <<< "$found")" = 1 ] || return 0
    echo "$found $(xdotool getwindowgeometry "$found" 2>/dev/null | tr -s ' \n' ' ')"
}

# start_app [SECONDS]: starts the application with no controller attached and waits, 30 seconds
# unless told otherwise, for its window titled "Padloom": the window that stays, that is the same
# window with the same geometry on two looks in a row, so that a window still being replaced or
# resized is never the one the test uses. Its standard output goes to the log, or to
# $app_stdout where that is set, with only its standard error in the log.
start_app()
{
    "${wm_close[@]}" --prepare || fail "cannot reach the X display"
    if [ -n "${app_stdout:-}" ]; then
        "${app[@]}" >"$app_stdout" 2>"$log" &
    else
        "${app[@]}" >"$log" 2>&1 &
    fi
    pid=$!

    local seen="" now limit
    limit=$(seconds "${1:-30}")
    for _ in $(seq 1 $((limit * 5))); do
        now=$(visible_window)
        if [ -n "$now" ] && [ "$now" = "$seen" ]; then
            window=${now%% *}
            return
        fi
        seen=$now
        kill -0 "$pid" 2>/dev/null || fail "the application ended before showing its window"
        sleep 0.2
    done

    fail "no window titled Padloom stayed on screen within $limit s"
}

# click X Y: a left click at a point of the window's content.
click()
{
    xdotool mousemove --window "$window" "$1" "$2" click 1 || fail "could not click at $1,$2"
}

# screenshot NAME: writes the window's picture to $shots/NAME.png.
screenshot()
{
    import -window "$window" "$shots/$1.png" 2>/dev/null || fail "no screenshot taken"
}

# pixel FILE X Y: prints the pixel as "r,g,b" (0-255).
pixel()
{
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+.5)],%[fx:int(255*p{$2,$3}.g+.5)],%[fx:int(255*p{$2,$3}.b+.5)]" info:
}

# expect_exit_within SECONDS WHAT: the application must end by itself, with status 0.
expect_exit_within()
{
    local limit
    limit=$(seconds "$1")

    for _ in $(seq 1 $((limit * 20))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done

    kill -0 "$pid" 2>/dev/null && fail "the application did not end within $limit s of $2"
    wait "$pid"
    local status=$?
    pid=""
    [ "$status" = 0 ] || fail "the application exited with status $status after $2"
}
