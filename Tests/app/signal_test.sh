#!/usr/bin/env bash
# Starts the real application and ends it with a signal (INT or TERM), as Ctrl+C in its terminal
# or the session's end would; it must quit as its close button does and exit cleanly.
set -u
source "$(dirname "$0")/app_support.sh" "$1" "$2"
signal=$3

start_app
kill -s "$signal" "$pid" || fail "could not send SIG$signal"
expect_exit_within 10 "SIG$signal"
grep -q "main component constructed" "$log" || fail "the panel was never built"
echo "SIG$signal ended the application cleanly"
