#!/usr/bin/env bash
# run-fuzz.sh BUILD_DIR SECONDS: replays every seed corpus through its fuzz
# target, then fuzzes each target for SECONDS seconds from its seeds with
# its dictionary. New inputs go to BUILD_DIR/fuzz-work (emptied first), a
# finding to BUILD_DIR/fuzz-findings; the first finding fails the run.
set -euo pipefail
build=${1:?usage: run-fuzz.sh BUILD_DIR SECONDS}
seconds=${2:?usage: run-fuzz.sh BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/fuzz-findings" "$build/fuzz-work"

# First the build itself: a signed overflow and a heap over-read in a library
# the canary target links must each stop it with the sanitizer's report.
for fault in overflow heap; do
    input=$build/fuzz-work/canary-$fault
    printf %s "$fault" >"$input"
    if "$build/fuzz-canary" "$input" >"$input.log" 2>&1 ||
        ! grep -qE "runtime error|AddressSanitizer" "$input.log"; then
        cat "$input.log"
        echo "fuzz-canary: the $fault in linked code did not stop the target: the fuzz build is not instrumented" >&2
        exit 1
    fi
done
echo "== fuzz-canary: faults in linked code stop the target"

for target in tga fonts high-scores wav key-script runner-args settings web-replay; do
    binary=$build/fuzz-$target
    if [ ! -x "$binary" ]; then
        echo "fuzz-$target: not built, skipped"
        continue
    fi
    seeds=$build/fuzz-seeds/$target
    work=$build/fuzz-work/$target
    rm -rf "$work"
    mkdir -p "$work"
    options=(-dict="$here/dict/$target.dict" -artifact_prefix="$build/fuzz-findings/$target-"
             -rss_limit_mb=2048 -timeout=10 -print_final_stats=1)
    echo "== fuzz-$target: replaying $(ls "$seeds" | wc -l) seeds"
    "$binary" "${options[@]}" -runs=0 "$seeds" >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
    echo "== fuzz-$target: fuzzing for $seconds s"
    "$binary" "${options[@]}" -max_total_time="$seconds" "$work" "$seeds" >"$work.log" 2>&1 ||
        { tail -n 60 "$work.log"; exit 1; }
    grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec" "$work.log" | tr '\n' ' '
    echo
done
