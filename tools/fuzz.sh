#!/usr/bin/env bash
# Runs every fuzz target from the address-sanitized build in build/asan.
#
#   bash tools/fuzz.sh                  the test run: each target replays its
#                                       corpus in fuzz/corpus (the crashes
#                                       found so far among it), then makes a
#                                       fixed number of inputs from a fixed
#                                       seed, so a commit gives one answer
#   bash tools/fuzz.sh --explore 600    explores: a new seed, for as many
#                                       seconds as given
#
# The corpus is copied, so the repo is left as it is. Inputs that crash land
# in build/fuzz-artifacts/<target>/: mend the code, then add the input to the
# target's corpus as a regression case. A fuzzer uses one core: as many run
# at once as there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."

explore_seconds=""
if [ "${1:-}" = "--explore" ]; then
    explore_seconds="${2:-600}"
fi
seed=20261213
# About half a minute each on one core: the targets' paces differ a
# hundredfold (the settings files' inputs each save and flush their files).
declare -A runs=([midi_input]=40000 [state_chunks]=8000 [program_files]=4000 [settings_files]=1000)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fuzz_target()
{
    local target=$1 artifacts=build/fuzz-artifacts/$1
    local fuzzer=build/asan/fuzz/fuzz_$1
    mkdir -p "$work/$target" "$artifacts"
    cp fuzz/corpus/"$target"/* "$work/$target/"
    local status=0
    export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
    if [ -n "$explore_seconds" ]; then
        "$fuzzer" -max_total_time="$explore_seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" \
            "$work/$target" > "$work/$target.log" 2>&1 || status=$?
    else
        # Each input of the corpus once, as a file of its own, then the run
        # from the fixed seed.
        "$fuzzer" -artifact_prefix="$artifacts/" fuzz/corpus/"$target"/* > "$work/$target.log" 2>&1 || status=$?
        if [ "$status" = 0 ]; then
            "$fuzzer" -seed="$seed" -runs="${runs[$target]}" -print_final_stats=1 -artifact_prefix="$artifacts/" \
                "$work/$target" >> "$work/$target.log" 2>&1 || status=$?
        fi
    fi
    echo "$status" > "$work/$target.status"
}

targets=(midi_input state_chunks program_files settings_files)
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
        wait -n || true
    done
    if [ -n "$explore_seconds" ]; then
        echo "fuzzing $target for ${explore_seconds}s"
    else
        echo "fuzzing $target: its corpus, then ${runs[$target]} inputs from seed $seed"
    fi
    fuzz_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
    if [ "$(cat "$work/$target.status")" != 0 ]; then
        echo "fuzz_$target failed:"
        tail -40 "$work/$target.log"
        failed=1
    else
        echo "$target:"
        grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added" "$work/$target.log" | sed 's/^/  /'
    fi
done
exit "$failed"
