#!/usr/bin/env bash
# Starts the real application without a controller, checks its window, shows the isomorphic layout
# with a click, then closes the window as a window manager would and expects a clean exit.
set -u
source "$(dirname "$0")/app_support.sh" "$1" "$2"

start_app

eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 600 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x${HEIGHT}, expected 600x600"
grep -q "Could not find an attached Manta." "$log" || fail "no message about the missing controller"

# Pads 0, 3 and 5 of the bottom row (F#, C and E of the default layout), a little above their
# centres so that the note names do not cover the sample: grey, red and gold.
declare -A expected=([30]="128,128,128" [153]="255,0,0" [235]="255,215,0")
padY=527

screenshot before-iso
[ "$(pixel "$shots/before-iso.png" 153 "$padY")" != "255,0,0" ] || fail "the pads show before the isomorphic layout was chosen"

# "Isomorphic Layout" sits at (262, 301, 127, 22) in the 600 x 600 panel. On a busy emulated
# machine a click can come before the window takes input and be lost; choosing the layout already
# shown changes nothing, so the click is made again every two seconds until Padloom says it chose
# the layout, ten seconds at most (more under the emulator).
click 325 312
for _ in $(seq 1 $(($(seconds 10) / 2))); do
    grep -q "editMode = 3" "$log" && break
    sleep 2
    grep -q "editMode = 3" "$log" || click 325 312
done
grep -q "editMode = 3" "$log" || fail "the click did not reach the Isomorphic Layout button"

# The repaint follows after a while that depends on the machine too, so the pads are looked at
# again until they show or ten seconds (more under the emulator) have passed.
for _ in $(seq 1 $(($(seconds 10) * 4))); do
    sleep 0.25
    screenshot isomorphic-layout
    wrong=""
    for x in "${!expected[@]}"; do
        got=$(pixel "$shots/isomorphic-layout.png" "$x" "$padY")
        [ "$got" = "${expected[$x]}" ] || wrong="pad at $x,$padY is $got, expected ${expected[$x]}"
    done
    [ -z "$wrong" ] && break
done
[ -z "$wrong" ] || fail "$wrong"

"${wm_close[@]}" "$window" || fail "could not send the close message"
expect_exit_within 10 "the close message"
echo "window opened at 600x600, showed the pads and ended on close"
