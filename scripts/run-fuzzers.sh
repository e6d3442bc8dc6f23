#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each over its seed corpus for a bounded
# time. A crash, a leak, a memory blow-up (one allocation or the whole process
# past its limit) or one input taking more than 3 s, which is how a quadratic
# path shows at 64 KiB, fails the run.
#   scripts/run-fuzzers.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    work=$(mktemp -d)
    # New inputs go to a scratch folder; the committed seeds stay as they are.
    if ! "build/fuzz/fuzz/fuzz_$name" "$work" "$corpus" -max_total_time="$seconds" \
            -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=3 -max_len=65536 -print_final_stats=1 \
            -artifact_prefix="build/fuzz/crash-$name-" 2>"build/fuzz/fuzz_$name.log"; then
        echo "fuzz_$name FAILED; see build/fuzz/fuzz_$name.log"
        tail -40 "build/fuzz/fuzz_$name.log"
        status=1
    else
        echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/fuzz_$name.log" | grep -o '[0-9]*$') inputs, no fault"
    fi
    rm -rf "$work"
done
exit $status
