#!/usr/bin/env bash
# The README's word, checked against a build tree.
#
#   readme_test.sh paths ROOT BUILD
#       every path the README names under build/ exists in BUILD, read out of README.md itself so
#       that a README naming a wrong path fails
#   readme_test.sh run ROOT BUILD PADLOOM WM_CLOSE
#       scripts/run.sh, started as the README says with PADLOOM_BUILD_DIR=BUILD, configures and
#       builds that tree (nothing to do when it is up to date) and starts the build's PADLOOM,
#       whose window titled "Padloom" appears and ends it cleanly when closed
set -u
mode=$1
root=$2
build=$3

if [ "$mode" = paths ]; then
    # A path starts at "build/" that follows no other part of a name ("build-asan/" and
    # "$build/x" are not the README's build tree); a sentence's full stop is not part of it.
    mapfile -t named < <(grep -oE '(^|[^[:alnum:]_./$-])build/[[:alnum:]_./-]*' "$root/README.md" \
                         | sed -E 's/^[^b]//; s/\.+$//' | sort -u)
    [ ${#named[@]} -gt 0 ] || { echo "FAIL: found no path under build/ in README.md"; exit 1; }

    missing=0
    for path in "${named[@]}"; do
        here=$build/${path#build/}
        if [[ "$path" == */ ]]; then
            [ -d "$here" ] || { echo "FAIL: README.md names $path, but $here is no folder"; missing=1; }
        else
            [ -e "$here" ] || { echo "FAIL: README.md names $path, but $here does not exist"; missing=1; }
        fi
    done
    [ "$missing" = 0 ] || exit 1
    echo "every path README.md names under build/ is in the build: ${named[*]}"
    exit 0
fi

[ "$mode" = run ] || { echo "usage: $0 paths ROOT BUILD | run ROOT BUILD PADLOOM WM_CLOSE" >&2; exit 2; }
padloom=$4
source "$(dirname "$0")/app_support.sh" scripts/run.sh "$5"

cd "$root" || fail "no source tree at $root"
export PADLOOM_BUILD_DIR=$build
# The configure step and the build's check come before the window: minutes if something is out
# of date, on a busy machine.
start_app 300
started=$(readlink "/proc/$pid/exe")
[ "$started" = "$(readlink -f "$padloom")" ] || fail "scripts/run.sh started $started, not the build's $padloom"
"${wm_close[@]}" "$window" || fail "could not send the close message"
expect_exit_within 10 "the close message"
echo "scripts/run.sh started $started, whose window closed cleanly"
