#!/bin/sh
# Runs the saved-search benchmarks (median of five runs, wall-clock time) and
# prints the table for the README. Usage: bench/run-saved-bench.sh [build dir]
set -e
build=${1:-build/dev}
cmake --build "$build" --target torvane_bench >&2
out=$(mktemp)
"$build/bench/torvane_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 "$(dirname "$0")/saved_report.py" "$out"
rm -f "$out"
