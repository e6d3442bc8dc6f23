#!/usr/bin/env bash
# torvane-search printing the eight addresses of one search (every post type,
# this month) against a minimal Qt Core program that prints eight lines, timed
# side by side in one run; the medians and their ratio.
#   bench/command.sh [build folder, default build/dev, which builds the benchmarks]
# On two cores, as the machines the program must serve: taskset -c 0,1 bench/command.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
search=$build/bin/torvane-search
floor=$build/bench/command/minimal_core_probe
[[ -x $search && -x $floor ]] || { echo "build $search and $floor first (the dev preset builds both)"; exit 2; }
# A folder of its own for the settings the program reads.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data
python3 bench/command/time_commands.py 200 \
    "$search --today 2024-03-15 --period this-month --type all free shipping" "$floor"
