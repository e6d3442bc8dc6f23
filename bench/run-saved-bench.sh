#!/bin/sh
# Runs the saved-search benchmarks (median of five runs, wall-clock time) and
# prints the table for the README, with the whole program's memory for the
# list from bench/memory.sh (three runs) when Xvfb is there; memory.sh's own
# tables go to the error output. Usage: bench/run-saved-bench.sh [build dir]
set -e
build=${1:-build/dev}
cmake --build "$build" --target torvane_bench memory_probe make_saved_data >&2
out=$(mktemp)
memory=$(mktemp)
"$build/bench/torvane_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
if command -v xvfb-run >/dev/null; then
    "$(dirname "$0")/memory.sh" --json "$memory" "$build" >&2
    python3 "$(dirname "$0")/saved_report.py" "$out" "$memory"
else
    echo "no xvfb-run (apt-get install xvfb): the whole program's memory is left out" >&2
    python3 "$(dirname "$0")/saved_report.py" "$out"
fi
rm -f "$out" "$memory"
