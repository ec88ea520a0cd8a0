#!/usr/bin/env bash
# Starts the real application and ends it with a signal (INT, TERM or HUP), as Ctrl+C in its
# terminal, the session's end or the closing of the terminal that started it would; it must quit
# as its close button does and exit cleanly, also when nobody reads its standard output. Started
# under nohup, it must outlive SIGHUP.
set -u
source "$(dirname "$0")/app_support.sh" "$1" "$2"
signal=$3

if [ "$signal" = HUP ]; then
    started=("${app[@]}")
    app=(nohup "${started[@]}")
    start_app
    kill -s HUP "$pid" || fail "could not send SIGHUP"
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "SIGHUP ended the application started under nohup"
    "${wm_close[@]}" "$window" || fail "could not send the close message"
    expect_exit_within 10 "the close message after SIGHUP under nohup"
    # A test run that was itself started under nohup must not hand its ignored hangup on.
    app=(env --default-signal=HUP "${started[@]}")
fi

start_app
kill -s "$signal" "$pid" || fail "could not send SIG$signal"
expect_exit_within 10 "SIG$signal"
grep -q "main component constructed" "$log" || fail "the panel was never built"

# Standard output that nobody reads holds up only the log: the signal ends the application as
# before, the lines it could not print dropped. A FIFO full to the last byte, held open by this
# script and never read.
fifo=$(mktemp -u)
mkfifo "$fifo" && exec 3<>"$fifo" && rm "$fifo" || fail "no FIFO for standard output"
fill_fd 3
app_stdout=/dev/fd/3
start_app
kill -s "$signal" "$pid" || fail "could not send SIG$signal"
expect_exit_within 10 "SIG$signal with standard output unread"
echo "SIG$signal ended the application cleanly, with standard output read and unread"
