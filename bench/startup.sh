#!/usr/bin/env bash
# Start-up time and peak memory of the program against a bare Qt window of the
# same size, measured side by side in one run under Xvfb. Both plain probes
# quit at their first idle, before their window's first paint; both painted
# probes at the first idle after that paint; the version-check run gives the
# program's peak memory once the check, which starts after that paint, is over.
# The times run from each process's start to its quit (run_probes.py).
#   bench/startup.sh [--rows N] [build folder, default build/dev]
# --rows N starts the program with a data file of N saved searches (the
# benchmarks' list, made by make_saved_data) instead of the 34 defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
rows=0
if [[ ${1:-} == --rows ]]; then
    rows=$2
    shift 2
fi
build=${1:-build/dev}
for tool in xvfb-run /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install xvfb time python3"; exit 2; }
done
out=$(mktemp -d)
# The probes run from a folder of their own: the program keeps its list and
# settings beside itself where it may, so this folder, not the build's or the
# user's, holds the data file they read.
mkdir -p "$out/bin"
cp "$build/bench/startup/startup_probe" "$build/bench/startup/bare_window_probe" "$out/bin/"
# The version check's module, which a program in a folder of its own finds beside it.
cp "$build/lib/torvane/torvane-versionfetch.so" "$out/bin/"
probe=$out/bin/startup_probe
bare=$out/bin/bare_window_probe
if (( rows > 0 )); then
    "$build/bench/make_saved_data" "$rows" "$out/bin/searchesdata.tvnd"
    echo "data file: $rows saved searches, $(stat -c %s "$out/bin/searchesdata.tvnd") bytes"
fi

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
    set -e
    export XDG_RUNTIME_DIR=$out XDG_DATA_HOME=$out/data
    '$probe' --until-list-saved >/dev/null 2>&1   # without --rows this run writes the 34-row data file; measured runs read it
    python3 bench/startup/run_probes.py 40 '$out/times.json' '$probe' '$bare' '$probe --until-painted' '$bare --until-painted'
    for i in 1 2 3 4 5 6 7 8 9; do
        /usr/bin/time -f %M '$probe' 2>>'$out/probe.rss' >/dev/null
        /usr/bin/time -f %M '$bare' 2>>'$out/bare.rss' >/dev/null
        /usr/bin/time -f %M '$probe' --until-painted 2>>'$out/painted.rss' >/dev/null
        /usr/bin/time -f %M '$bare' --until-painted 2>>'$out/barepainted.rss' >/dev/null
        /usr/bin/time -f %M '$probe' --until-version-check 2>>'$out/check.rss' >/dev/null
    done
"
[[ -s $out/bin/searchesdata.tvnd ]] || { echo "the program wrote no data file in $out/bin"; exit 1; }
python3 - "$out" <<'PY'
import json, sys, statistics
out = sys.argv[1]
runs = json.load(open(f"{out}/times.json"))
def name(command):
    painted = "--until-painted" in command
    if "startup_probe" in command:
        return "painted" if painted else "program"
    return "barepainted" if painted else "bare"
t = {name(command): times for command, times in runs.items()}
def rss(name):
    values = [int(l) for l in open(f"{out}/{name}.rss") if l.strip().isdigit()]
    return statistics.median(values)
def time(key):
    return statistics.mean(t[key]), statistics.stdev(t[key]), statistics.median(t[key])
rp, rb, rc, rq, rbq = rss("probe"), rss("bare"), rss("check"), rss("painted"), rss("barepainted")
(mp, sp, dp), (mb, sb, db), (mq, sq, dq), (mbq, sbq, dbq) = (
    time(k) for k in ("program", "bare", "painted", "barepainted"))
n = len(t["program"])
print("| | Torvane start-up | bare Qt window | ratio |")
print("| --- | --- | --- | --- |")
print(f"| time to first idle (mean of {n}; median) | {mp:.1f} ms ± {sp:.1f}; {dp:.1f} | {mb:.1f} ms ± {sb:.1f}; {db:.1f} | {mp/mb:.2f}; {dp/db:.2f} |")
print(f"| time to the first idle after the window's first paint (mean of {n}; median) | {mq:.1f} ms ± {sq:.1f}; {dq:.1f} | {mbq:.1f} ms ± {sbq:.1f}; {dbq:.1f} | {mq/mbq:.2f}; {dq/dbq:.2f} |")
print(f"| peak resident memory, to the first idle (median of 9) | {rp/1024:.1f} MiB | {rb/1024:.1f} MiB | {rp/rb:.2f} |")
print(f"| peak resident memory, to the first idle after the first paint (median of 9) | {rq/1024:.1f} MiB | {rbq/1024:.1f} MiB | {rq/rbq:.2f} |")
print(f"| peak resident memory, on until the version check has failed (median of 9) | {rc/1024:.1f} MiB | {rb/1024:.1f} MiB | {rc/rb:.2f} |")
PY
rm -rf "$out"
