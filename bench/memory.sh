#!/usr/bin/env bash
# The whole program's memory for the saved-search list: the real program
# (memory_probe, the code of main) under Xvfb, with a data file of 100,000
# and of 1,000,000 phrases (the benchmarks' list, made by make_saved_data),
# less the same program with the default list, over the UTF-16 size of the
# list's texts. Measured once the list read at start is in and the program
# is idle, after 100 Adds through the saved-searches window, and after a
# filter and a header click there (memory_probe.cpp says how).
#   bench/memory.sh [--runs N] [--cores LIST] [--json PATH] [build folder, default build/dev]
# --runs N (3 unless given) rounds of one run each of the default list and
# each size, in turn; --cores runs the probes and their display server under
# taskset -c LIST (a caller held to some cores may instead run the script
# under taskset); --json also writes the figures there, for saved_report.py.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=3
cores=
json=
while [[ ${1:-} == --* ]]; do
    case $1 in
    --runs) runs=$2 ;;
    --cores) cores=$2 ;;
    --json) json=$2 ;;
    *) echo "unknown option $1"; exit 2 ;;
    esac
    shift 2
done
build=${1:-build/dev}
for tool in xvfb-run python3; do
    command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install xvfb python3"; exit 2; }
done
pin=()
[[ -n $cores ]] && pin=(taskset -c "$cores")
sizes=(100000 1000000)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Each run starts from a folder of its own holding the probe, the version
# check's module and a fresh copy of its data file: the program keeps its
# list and settings beside itself where it may, and a run's Adds and sort
# change the file it leaves.
fresh() {
    local dir=$out/run/$1
    rm -rf "$out/run"
    mkdir -p "$dir/bin" "$dir/data"
    chmod 700 "$dir"
    cp "$build/bench/startup/memory_probe" "$build/lib/torvane/torvane-versionfetch.so" "$dir/bin/"
    [[ -e $out/$1.tvnd ]] && cp "$out/$1.tvnd" "$dir/bin/searchesdata.tvnd"
    echo "$dir"
}
probe() {
    local dir
    dir=$(fresh "$1")
    XDG_RUNTIME_DIR=$dir XDG_DATA_HOME=$dir/data "${pin[@]}" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$dir/bin/memory_probe" 2>"$dir/stderr" \
        | sed "s/^stage /$1 $2 /" >>"$out/stages" || {
        echo "the probe failed with the $1 list:"
        cat "$dir/stderr"
        exit 1
    }
}

# The default list as a first start writes it, which later starts read.
dir=$(fresh default)
XDG_RUNTIME_DIR=$dir XDG_DATA_HOME=$dir/data "${pin[@]}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$dir/bin/memory_probe" --stop-at loaded >/dev/null
cp "$dir/bin/searchesdata.tvnd" "$out/default.tvnd"
for n in "${sizes[@]}"; do
    "$build/bench/make_saved_data" "$n" "$out/$n.tvnd"
    echo "$n $("$build/bench/startup/memory_probe" --text-bytes "$out/$n.tvnd")" >>"$out/text"
done

for ((r = 1; r <= runs; ++r)); do
    for list in default "${sizes[@]}"; do
        probe "$list" "$r"
    done
done

python3 - "$out" "$json" <<'PY'
import json, statistics, sys

out, json_path = sys.argv[1], sys.argv[2]
text = {int(n): int(b) for n, b in (l.split() for l in open(f"{out}/text"))}
# (list, run, stage) -> {field: value}
got = {}
for line in open(f"{out}/stages"):
    words = line.split()
    got[(words[0], int(words[1]), words[2])] = {
        k: int(v) for k, v in (w.split("=") for w in words[3:])}
runs = sorted({r for (_, r, _) in got})
stages = [("loaded", "the list read at start is in, the program idle"),
          ("added", "after 100 Adds through the window"),
          ("sorted", "after a filter (\"a\") and a header click")]
MiB = 1024 * 1024


def extra(n, run, stage, field):
    """Bytes the list adds to the program's memory, over the default list."""
    return (got[(str(n), run, stage)][field] - got[("default", run, stage)][field]) * 1024


def spread(values):
    return min(values), statistics.median(values), max(values)


def fmt(values, digits=2):
    lo, mid, hi = values
    return f"{lo:.{digits}f} / {mid:.{digits}f} / {hi:.{digits}f}"


print(f"The whole program's memory for the saved list, {len(runs)} runs: medians of "
      "VmRSS and RssAnon; the list's extra memory (less the same with the default list) "
      "over its text, min / median / max of the runs.")
print()
print("| stage | rows | UTF-16 text | VmRSS | RssAnon | default list: VmRSS, RssAnon | "
      "VmRSS extra / text | RssAnon extra / text | goal |")
print("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
figures = {"text_bytes": text, "stages": {}}
for stage, label in stages:
    for n in sorted(text):
        rss = [got[(str(n), r, stage)]["VmRSS"] / 1024 for r in runs]
        anon = [got[(str(n), r, stage)]["RssAnon"] / 1024 for r in runs]
        base = [got[("default", r, stage)]["VmRSS"] / 1024 for r in runs]
        base_anon = [got[("default", r, stage)]["RssAnon"] / 1024 for r in runs]
        ratio = spread([extra(n, r, stage, "VmRSS") / text[n] for r in runs])
        ratio_anon = spread([extra(n, r, stage, "RssAnon") / text[n] for r in runs])
        figures["stages"].setdefault(stage, {})[n] = {
            "rssanon_extra_mib": statistics.median(extra(n, r, stage, "RssAnon") / MiB for r in runs),
            "vmrss_ratio": ratio, "rssanon_ratio": ratio_anon,
            "vmrss_mib": statistics.median(rss), "rssanon_mib": statistics.median(anon),
            "default_vmrss_mib": statistics.median(base),
            "default_rssanon_mib": statistics.median(base_anon)}
        print(f"| {label} | {n:,} | {text[n] / 1e6:.2f} MB | {statistics.median(rss):.1f} MiB | "
              f"{statistics.median(anon):.1f} MiB | {statistics.median(base):.1f}, "
              f"{statistics.median(base_anon):.1f} MiB | {fmt(ratio)} | {fmt(ratio_anon)} | "
              f"≤ 2.5 × |")
small, big = sorted(text)
print()
print(f"Growth of the extra RssAnon from {small:,} to {big:,} rows (goal ≤ 12 ×): " + "; ".join(
    f"{stage} {fmt(spread([extra(big, r, stage, 'RssAnon') / extra(small, r, stage, 'RssAnon') for r in runs]), 1)}"
    for stage, _ in stages) + ".")
print()
print(f"Where it is at {big:,} rows, less the default list (medians, MiB): the heap's blocks "
      "in use, its free memory kept, its blocks mapped on their own, anonymous memory in "
      "2 MB pages; and RssAnon once malloc_trim has handed "
      "back the heap's free pages.")
print()
print("| stage | heap in use | heap free | heap mapped | AnonHugePages | "
      "RssAnon after malloc_trim |")
print("| --- | --- | --- | --- | --- | --- |")
fields = [("heap_in_use", 1), ("heap_free", 1), ("heap_mapped", 1),
          ("AnonHugePages", 1024)]
for stage, _ in stages:
    cells = [statistics.median(
        (got[(str(big), r, stage)][field] - got[("default", r, stage)][field]) * unit / MiB
        for r in runs) for field, unit in fields]
    trimmed = ""
    if stage == "sorted":
        trimmed = f"{statistics.median(extra(big, r, 'trimmed', 'RssAnon') / MiB for r in runs):.1f}"
    print(f"| {stage} | " + " | ".join(f"{c:.1f}" for c in cells) + f" | {trimmed} |")
if json_path:
    json.dump(figures, open(json_path, "w"), indent=1)
PY
