#!/usr/bin/env bash
# The real binary's command line, case by case, and its headless mode, which needs no display:
# with DISPLAY unset it starts, reports the missing controller, plays on, and ends cleanly on
# SIGTERM, SIGINT and SIGHUP. Where the ALSA sequencer (/dev/snd/seq) cannot be used, as on a
# build machine without the snd-seq module, it must instead refuse to start and say why. Either
# way, a standard output that nobody reads, or whose reader goes, never keeps it from ending nor
# ends it. A cross build's binary starts through PADLOOM_EMULATOR.
#
#   cli_test.sh PADLOOM VERSION
set -u
source "$(dirname "$0")/limits.sh"
read -r -a emulator <<< "${PADLOOM_EMULATOR:-}"
app=("${emulator[@]}" "$1")
version=$2
scratch=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
out=$scratch/out
err=$scratch/err
failures=0

fail() { echo "FAIL: $*"; echo "--- stdout:"; cat "$out"; echo "--- stderr:"; cat "$err"; failures=$((failures + 1)); }

# run EXPECTED_STATUS WHAT ARGS...: runs the binary with DISPLAY unset, to its end.
run()
{
    local expected=$1 what=$2
    shift 2
    env -u DISPLAY "${app[@]}" "$@" >"$out" 2>"$err"
    status=$?
    [ "$status" = "$expected" ] || { fail "$what: exit status $status, expected $expected"; return 1; }
}

usage_first_line="Usage: padloom [--verbose] [--headless [--preset FILE] [--presets DIR] [--tuning FILE.scl [--keyboard-map FILE.kbm]]"

# Asked for: on stdout, status 0.
if run 0 "--help" --help; then
    [ "$(head -n 1 "$out")" = "$usage_first_line" ] || fail "--help does not print the usage"
    grep -q -- "--headless" "$out" || fail "--help does not name --headless"
    [ -s "$err" ] && fail "--help wrote to stderr"
fi
if run 0 "--version" --version; then
    [ "$(cat "$out")" = "Padloom $version" ] || fail "--version printed '$(cat "$out")', not 'Padloom $version'"
fi

# Not understood: one line saying what, then the usage, on stderr; status 2.
while IFS='|' read -r what args said; do
    read -r -a words <<< "$args"
    if run 2 "$what" "${words[@]}"; then
        [ "$(head -n 1 "$err")" = "Padloom: $said" ] || fail "$what: said '$(head -n 1 "$err")'"
        [ "$(sed -n 2p "$err")" = "$usage_first_line" ] || fail "$what: no usage after the error"
        [ -s "$out" ] && fail "$what wrote to stdout"
    fi
done <<'CASES'
an unknown option|--bogus|unknown option '--bogus'
an unknown option beside --headless|--headless --bogus|unknown option '--bogus'
an argument that is no option|play|unexpected argument 'play'
--preset without a file|--headless --preset|--preset needs a file
--preset without --headless|--preset live.manta|--preset is for --headless; the window loads presets from its file box
--tuning without a file|--headless --tuning|--tuning needs a file
--tuning without --headless|--tuning 19.scl|--tuning is for --headless; the window loads tunings with its Tuning button
--keyboard-map without --tuning|--headless --keyboard-map a.kbm|--keyboard-map places a scale: give the scale with --tuning
--presets without --headless|--presets live|--presets is for --headless; the window has its own
--monitor without --headless|--monitor|--monitor is for --headless; the window has its own
a control channel out of range|--headless --control-channel 17|--control-channel needs a channel from 1 to 16
a control channel that is no number|--headless --control-channel x|--control-channel needs a channel from 1 to 16
CASES

# The window without a display: one clear line, status 1, no crash (a signal gives 128 and up).
no_display="Padloom: no X display (DISPLAY is not set); start it on a desktop, or use --headless"
if run 1 "the window with DISPLAY unset"; then
    [ "$(cat "$err")" = "$no_display" ] || fail "without DISPLAY it said '$(cat "$err")'"
fi
for number in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
done
DISPLAY=":$number" "${app[@]}" >"$out" 2>"$err"
status=$?
[ "$status" = 1 ] || fail "with DISPLAY :$number, where no server runs, exit status $status, expected 1"
[ "$(cat "$err")" = "Padloom: no X display (cannot open DISPLAY :$number); start it on a desktop, or use --headless" ] \
    || fail "with DISPLAY :$number it said '$(cat "$err")'"

# A preset that cannot be loaded ends the headless start at once: status 1, the reason on stderr.
if run 1 "a missing preset" --headless --preset "$scratch/missing.manta"; then
    [ "$(cat "$err")" = "Padloom: Could not read missing.manta; nothing was loaded" ] || fail "a missing preset: said '$(cat "$err")'"
fi

# So does a tuning that cannot be loaded, with the file, the line and what is wrong.
printf '! broken\n19 steps\n19\n63.2\n' > "$scratch/broken.scl"
if run 1 "a broken tuning" --headless --tuning "$scratch/broken.scl"; then
    [ "$(cat "$err")" = "Padloom: broken.scl: line 4: 19 pitches announced, 1 given; nothing was loaded" ] \
        || fail "a broken tuning: said '$(cat "$err")'"
fi

# A FIFO is refused by name at once, as a preset and as a tuning: opening one for reading would
# wait for a writer, and SIGTERM would not end the wait. A hang is ended here, and fails.
mkfifo "$scratch/fifo.manta" "$scratch/fifo.scl"
while IFS='|' read -r option file said; do
    env -u DISPLAY timeout -s KILL "$(seconds 30)" "${app[@]}" --headless "$option" "$scratch/$file" >"$out" 2>"$err"
    status=$?
    [ "$status" = 1 ] || fail "$option naming a FIFO: exit status $status, expected 1"
    [ "$(cat "$err")" = "$said" ] || fail "$option naming a FIFO: said '$(cat "$err")'"
done <<'CASES'
--preset|fifo.manta|Padloom: fifo.manta: not a Padloom preset: a FIFO, not a regular file; nothing was loaded
--tuning|fifo.scl|Padloom: fifo.scl: a FIFO, not a regular file; nothing was loaded
CASES

# wait_for_line TEXT SECONDS: until the running headless Padloom has printed the line.
wait_for_line()
{
    for _ in $(seq 1 $(($(seconds "$2") * 10))); do
        grep -qxF -- "$1" "$out" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# wait_for_end SECONDS: until the running headless Padloom has ended; false while it runs on.
wait_for_end()
{
    for _ in $(seq 1 $(($(seconds "$1") * 10))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    ! kill -0 "$pid" 2>/dev/null
}

# Headless with no display and no controller: it says so and plays on until the signal.
# The hangup is not left ignored by a test run that was itself started under nohup.
headless_ends_on_signals()
{
    for signal in TERM INT HUP; do
        env -u DISPLAY --default-signal=HUP "${app[@]}" --headless >"$out" 2>"$err" &
        pid=$!
        if ! wait_for_line "Could not find an attached Manta." 60; then
            fail "headless (SIG$signal run): no report of the missing controller"
            kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""
            continue
        fi
        grep -qxF "Padloom $version headless; SIGINT or SIGTERM ends it" "$out" || fail "headless: no start line"
        sleep 0.5
        kill -0 "$pid" 2>/dev/null || fail "headless ended by itself without a controller"
        kill -s "$signal" "$pid"
        if ! wait_for_end 10; then
            fail "headless did not end within $(seconds 10) s of SIG$signal"
            kill -9 "$pid" 2>/dev/null
        fi
        wait "$pid"
        status=$?
        pid=""
        [ "$status" = 0 ] || fail "headless ended with status $status after SIG$signal"
        grep -qxF "stopped" "$out" || fail "headless did not shut the engine down after SIG$signal"
        [ -s "$err" ] && fail "headless wrote to stderr"
    done
}

# Headless without a usable ALSA sequencer cannot make its MIDI ports, the one thing it is for:
# it ends at once with status 1 and one line on stderr saying why.
headless_refuses_without_sequencer()
{
    local prefix="Padloom: cannot create the MIDI ports: "
    local not_loaded="${prefix}the ALSA sequencer is not loaded (no /dev/snd/seq); load it with 'sudo modprobe snd-seq'"

    env -u DISPLAY "${app[@]}" --headless >"$out" 2>"$err" &
    pid=$!
    if ! wait_for_end 30; then
        fail "headless without a usable /dev/snd/seq still ran after $(seconds 30) s"
        kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""
        return
    fi
    wait "$pid"
    status=$?
    pid=""
    [ "$status" = 1 ] || fail "headless without a usable /dev/snd/seq: exit status $status, expected 1"
    [ "$(wc -l < "$err")" = 1 ] || fail "headless without a usable /dev/snd/seq: not one line on stderr"
    if [ -e /dev/snd/seq ]; then
        [[ "$(cat "$err")" == "$prefix"?* ]] || fail "with /dev/snd/seq not usable it said '$(cat "$err")'"
    else
        [ "$(cat "$err")" = "$not_loaded" ] || fail "without /dev/snd/seq it said '$(cat "$err")'"
    fi
}

# Standard output as a FIFO that this script holds open on fd 3, for reading and writing so that
# opening it never waits, and reads only when a test says so. Padloom is never handed fd 3.
fifo=$scratch/stdout
mkfifo "$fifo"
start_line="Padloom $version headless; SIGINT or SIGTERM ends it"

# read_fifo_until TEXT SECONDS: reads the FIFO line by line until the running headless Padloom
# has printed the line.
read_fifo_until()
{
    local line
    while IFS= read -r -t "$(seconds "$2")" line <&3; do
        [ "$line" = "$1" ] && return 0
    done
    return 1
}

# expect_end_with STATUS SECONDS WHAT: the running headless Padloom ends by itself in time, with
# the status.
expect_end_with()
{
    if ! wait_for_end "$2"; then
        fail "$3: still running $(seconds "$2") s later"
        kill -9 "$pid" 2>/dev/null
    fi
    wait "$pid"
    status=$?
    pid=""
    [ "$status" = "$1" ] || fail "$3: exit status $status, expected $1"
}

# A standard output that nobody reads holds up only the log: a signal still ends Padloom, whose
# last lines are dropped; without a sequencer it still ends at once with status 1. The lines it
# printed before the FIFO filled are read, so that the signal comes once it handles signals.
headless_ends_with_stdout_unread()
{
    : >"$out"
    exec 3<>"$fifo"
    if [ "$1" = with_sequencer ]; then
        env -u DISPLAY --default-signal=HUP "${app[@]}" --headless --verbose >"$fifo" 2>"$err" 3<&- &
        pid=$!
        if read_fifo_until "$start_line" 60; then
            fill_fd 3
            kill -s TERM "$pid"
            expect_end_with 0 10 "headless with standard output unread, after SIGTERM"
            [ -s "$err" ] && fail "headless with standard output unread wrote to stderr"
        else
            fail "headless with standard output a FIFO: no start line"
            kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""
        fi
    else
        fill_fd 3
        env -u DISPLAY "${app[@]}" --headless --verbose >"$fifo" 2>"$err" 3<&- &
        pid=$!
        expect_end_with 1 30 "headless without a sequencer, standard output unread"
        [[ "$(cat "$err")" == "Padloom: cannot create the MIDI ports: "?* ]] \
            || fail "headless without a sequencer, standard output unread: said '$(cat "$err")'"
    fi
    exec 3<&-
}

# A reader of standard output that goes away leaves Padloom playing: what it prints is dropped.
# With a sequencer the reader takes the start line (Padloom handles signals by then) and exits;
# without one it is gone before Padloom starts, and Padloom still ends as it would, with status 1.
headless_plays_on_when_stdout_reader_goes()
{
    : >"$out"
    if [ "$1" = with_sequencer ]; then
        env -u DISPLAY --default-signal=HUP "${app[@]}" --headless --verbose 2>"$err" > >(head -n 1 >"$out") &
        pid=$!
        if ! wait_for_line "$start_line" 60; then
            fail "headless with a reader that goes: no start line"
            kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""
            return
        fi
        sleep 1
        kill -0 "$pid" 2>/dev/null || fail "headless ended when the reader of its standard output went"
        kill -s TERM "$pid" 2>/dev/null
        expect_end_with 0 10 "headless whose standard output's reader went, after SIGTERM"
        [ -s "$err" ] && fail "headless whose standard output's reader went wrote to stderr"
    else
        exec 3<>"$fifo" 4>"$fifo"
        exec 3<&-
        env -u DISPLAY "${app[@]}" --headless --verbose >&4 2>"$err" 4>&- &
        pid=$!
        exec 4>&-
        expect_end_with 1 30 "headless without a sequencer, standard output's reader gone"
        [[ "$(cat "$err")" == "Padloom: cannot create the MIDI ports: "?* ]] \
            || fail "headless without a sequencer, standard output's reader gone: said '$(cat "$err")'"
    fi
}

if [ -r /dev/snd/seq ] && [ -w /dev/snd/seq ]; then
    headless_ends_on_signals
    sequencer=with_sequencer
    headless="plays until a signal"
else
    headless_refuses_without_sequencer
    sequencer=without_sequencer
    headless="refuses to start without the ALSA sequencer"
fi
headless_ends_with_stdout_unread "$sequencer"
headless_plays_on_when_stdout_reader_goes "$sequencer"

[ "$failures" = 0 ] || exit 1
echo "the command line behaves and the headless mode $headless"
