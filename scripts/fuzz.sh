#!/usr/bin/env bash
# Long fuzz runs: builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs each for the given time, seeded from Fuzz/corpus/<target>/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET (default 600)] [TARGET...]
#   scripts/fuzz.sh --merge [TARGET...]
# What the runs find (crash-*, leak-*, timeout-* inputs) lands in $build/findings/<target>/ and
# the inputs they grew in $build/corpus/<target>/; neither goes into the repository. A finding
# ends that target's run with a non-zero exit; the script goes on with the next target and exits
# non-zero at the end. --merge adds to Fuzz/corpus/<target>/ the few grown inputs that reach
# code the seeds there do not, for a commit after a long run. Starts a private X server when there
# is no DISPLAY.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The same build as the test command's AddressSanitizer run.
build=${PADLOOM_BUILD_DIR:-$root/build}-asan
merge=false
if [ "${1:-}" = --merge ]; then
    merge=true
    shift
else
    seconds=${1:-600}
    shift || true
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_preset fuzz_device_input fuzz_scala fuzz_midi_input fuzz_command_line)

source "$root/scripts/xvfb.sh"
start_xvfb_unless_display

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPADLOOM_SANITIZER=address -DPADLOOM_FUZZ=ON
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
status=0

for target in "${targets[@]}"; do
    binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    max_len=4096
    [ "$target" = fuzz_preset ] && max_len=16384   # the app's own presets are about 9 kB
    if $merge; then
        # libFuzzer's merge runs the seeds, then the grown inputs from the smallest up, and its
        # control file names the code edges each one reaches first; the inputs that reach any
        # join the seeds, named by their SHA-1 as libFuzzer names them. Keeping every input that
        # adds a finer feature (a hit count) instead would keep hundreds.
        scratch=$(mktemp -d)
        cp "$root/Fuzz/corpus/$target"/* "$scratch/"
        if ! "$binary" -merge=1 -merge_control_file="$scratch.control" -max_len="$max_len" -timeout=30 \
                "$scratch" "$build/corpus/$target" >"$build/findings/$target.merge.log" 2>&1; then
            echo "=== $target: the merge failed: see $build/findings/$target.merge.log"
            rm -rf "$scratch" "$scratch.control"
            status=1
            continue
        fi
        added=0
        while read -r input; do
            cp "$input" "$root/Fuzz/corpus/$target/$(sha1sum <"$input" | cut -d' ' -f1)"
            added=$((added + 1))
        done < <(awk 'NR == 1 { files = $1 } NR == 2 { seeds = $1 } NR > 2 && NR <= files + 2 { name[NR - 3] = $0 }
                      $1 == "COV" && NF > 2 && $2 >= seeds { print name[$2] }' "$scratch.control")
        rm -rf "$scratch" "$scratch.control"
        echo "=== $target: $added inputs that reach further added to Fuzz/corpus/$target"
        continue
    fi
    echo "=== $target for $seconds s"
    rc=0
    "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target/" \
        "$build/corpus/$target" "$root/Fuzz/corpus/$target" >"$build/findings/$target.log" 2>&1 || rc=$?
    grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|==[0-9]+==ERROR|FUZZ FAULT|SUMMARY)' "$build/findings/$target.log" || true
    if [ "$rc" -ne 0 ]; then
        echo "=== $target found something (exit $rc): see $build/findings/$target/ and $build/findings/$target.log"
        status=1
    fi
done
exit $status
