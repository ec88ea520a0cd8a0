#!/usr/bin/env bash
# Installs what is missing, builds Padloom with its tests and runs every test. Exits non-zero on
# any failure. Starts a private X server when there is no DISPLAY.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLOOM_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

source "$root/scripts/xvfb.sh"
start_xvfb_unless_display

ctest --test-dir "$build" --output-on-failure -j2
