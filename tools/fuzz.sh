#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (30 by default),
# starting from the seed corpus in fuzz/corpus (copied, so the repo is left
# as it is). Inputs that crash land in build/fuzz-artifacts/<target>/.
# Expects the "address" configuration built in build/asan.
# A fuzzer uses one core: as many run at once as there are cores, each for
# its whole time.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fuzz_target()
{
    local target=$1 artifacts=build/fuzz-artifacts/$1
    mkdir -p "$work/$target" "$artifacts"
    cp fuzz/corpus/"$target"/* "$work/$target/"
    local status=0
    ASAN_OPTIONS=detect_leaks=0 build/asan/fuzz/fuzz_"$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" \
        "$work/$target" > "$work/$target.log" 2>&1 || status=$?
    echo "$status" > "$work/$target.status"
}

targets=(midi_input state_chunks program_files settings_files)
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
        wait -n || true
    done
    echo "fuzzing $target for ${seconds}s"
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
        grep -E "stat::number_of_executed_units|stat::average_exec_per_sec" "$work/$target.log" | sed 's/^/  /'
    fi
done
exit "$failed"
