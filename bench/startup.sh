#!/usr/bin/env bash
# Start-up time and peak memory of the program against a bare Qt window of the
# same size, measured side by side in one run under Xvfb. Both plain probes
# quit at their first idle, before their window's first paint; more rows give
# the program's figures to its first paint and with the version check, which
# starts after that paint.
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
for tool in hyperfine xvfb-run /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install hyperfine xvfb time"; exit 2; }
done
probe=$build/bench/startup/startup_probe
bare=$build/bench/startup/bare_window_probe
out=$(mktemp -d)
# The program's own folder for its data, so that the runs never touch the user's.
mkdir -p "$out/data/torvane"
if (( rows > 0 )); then
    "$build/bench/make_saved_data" "$rows" "$out/data/torvane/searchesdata.tvnd"
    echo "data file: $rows saved searches, $(stat -c %s "$out/data/torvane/searchesdata.tvnd") bytes"
fi

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
    set -e
    export XDG_RUNTIME_DIR=$out XDG_DATA_HOME=$out/data
    '$probe' 2>/dev/null   # without --rows the first run writes the 34-row data file; measured runs read it
    hyperfine -N --warmup 5 --runs 40 --export-json '$out/times.json' '$probe' '$bare' '$probe --until-painted' >/dev/null
    for i in 1 2 3 4 5 6 7 8 9; do
        /usr/bin/time -f %M '$probe' 2>>'$out/probe.rss' >/dev/null
        /usr/bin/time -f %M '$bare' 2>>'$out/bare.rss' >/dev/null
        /usr/bin/time -f %M '$probe' --until-painted 2>>'$out/painted.rss' >/dev/null
        /usr/bin/time -f %M '$probe' --until-version-check 2>>'$out/check.rss' >/dev/null
    done
"
python3 - "$out" <<'PY'
import json, sys, statistics
out = sys.argv[1]
runs = json.load(open(f"{out}/times.json"))["results"]
def name(command):
    if "--until-painted" in command:
        return "painted"
    return "program" if "startup_probe" in command else "bare"
t = {name(r["command"]): r for r in runs}
def rss(name):
    values = [int(l) for l in open(f"{out}/{name}.rss") if l.strip().isdigit()]
    return statistics.median(values)
rp, rb, rc, rq = rss("probe"), rss("bare"), rss("check"), rss("painted")
mp, mb, mq = (t[k]["mean"] * 1000 for k in ("program", "bare", "painted"))
print("| | Torvane start-up | bare Qt window | ratio |")
print("| --- | --- | --- | --- |")
print(f"| time to first idle (mean of 40) | {mp:.1f} ms ± {t['program']['stddev']*1000:.1f} | {mb:.1f} ms ± {t['bare']['stddev']*1000:.1f} | {mp/mb:.2f} |")
print(f"| peak resident memory (median of 9) | {rp/1024:.1f} MiB | {rb/1024:.1f} MiB | {rp/rb:.2f} |")
print("\nRuns that go further than the bare window, against its figures above:\n")
print("| | Torvane start-up | bare Qt window | ratio |")
print("| --- | --- | --- | --- |")
print(f"| time to the first idle after the main window's first paint (mean of 40) | {mq:.1f} ms ± {t['painted']['stddev']*1000:.1f} | {mb:.1f} ms | {mq/mb:.2f} |")
print(f"| peak resident memory, to the first idle after the first paint (median of 9) | {rq/1024:.1f} MiB | {rb/1024:.1f} MiB | {rq/rb:.2f} |")
print(f"| peak resident memory, on until the version check has failed (median of 9) | {rc/1024:.1f} MiB | {rb/1024:.1f} MiB | {rc/rb:.2f} |")
PY
rm -rf "$out"
