#!/usr/bin/env bash
# Installs what is missing, builds Padloom (and, on Linux, the virtual controller beside it) and
# starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLOOM_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" run
# The tests' libraries come with the test command, not with this one: without them the tree is
# configured without its tests. A tree the test command configured keeps them.
tests=()
"$root/scripts/install-deps.sh" --installed test || tests=(-DPADLOOM_BUILD_TESTS=OFF)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}"
targets=(Padloom)
[ "$(uname -s)" = Linux ] && targets+=(padloom-virtual-controller)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
# The configure step wrote down where the build puts the binary.
read -r padloom < "$build/padloom-binary-path"
exec "$padloom"
