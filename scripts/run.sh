#!/usr/bin/env bash
# Installs what is missing, builds Padloom and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLOOM_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target Padloom
exec "$build/Padloom"
