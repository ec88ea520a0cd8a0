#!/usr/bin/env bash
# Starts the real application in the current X display, checks that its window appears with the
# right title and size, closes it as a window manager would and expects a clean exit.
set -u
app=$1
wm_close=$2
shots=${PADLOOM_SCREENSHOTS:-$PWD/screenshots}
mkdir -p "$shots"
log=$(mktemp)
trap 'rm -f "$log"; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null' EXIT

fail() { echo "FAIL: $*"; echo "--- application output:"; cat "$log"; exit 1; }

"$wm_close" --prepare || fail "cannot reach the X display"
"$app" >"$log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Padloom$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the application ended before showing its window"
    sleep 0.2
done
[ -n "$window" ] || fail "no window titled Padloom appeared"

eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 600 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x${HEIGHT}, expected 600x600"

import -window "$window" "$shots/window.png" 2>/dev/null || echo "note: no screenshot taken"

"$wm_close" "$window" || fail "could not send the close message"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the application did not end within 5 s of the close message"
wait "$pid"
status=$?
pid=""
[ "$status" = 0 ] || fail "the application exited with status $status"
echo "window opened at 600x600 and the application ended on close"
