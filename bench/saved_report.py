#!/usr/bin/env python3
"""Turns torvane_bench's JSON output into the speed table of the README.

    saved_report.py BENCH_JSON [MEMORY_JSON]

MEMORY_JSON, written by bench/memory.sh --json, adds the whole program's
memory for the list beside the memory held for the rows.
"""
import json
import sys

data = json.load(open(sys.argv[1]))
times = {}
counters = {}
for b in data["benchmarks"]:
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    name = b["run_name"] if "run_name" in b else b["name"]
    parts = name.split("/")
    op, n = parts[0], int(parts[1])
    times[(op, n)] = b["real_time"]  # milliseconds
    counters[(op, n)] = b

SMALL, BIG = 100000, 1000000


def ms(value):
    return f"{value:.2f} ms" if value < 10 else f"{value:.1f} ms"


# label, benchmark, floor (a benchmark, or a counter of the benchmark that
# holds the ratio itself), ratio allowed, milliseconds allowed
rows = [
    ("Read the data file into the table", "ReadDataFile", "F1_ReadBytes", 2.0, None),
    ("One filter keystroke (the table alone; the window's figures are below)",
     "FilterKeystroke", "F3_Scan", 3.0, 16.0),
    ("Import a text file of n lines", "ImportText", "ReadDataFile", 2.0, None),
    ("Add one phrase: the window's part", "AddPhraseWindowThread", None, None, 16.0),
    ("Add one phrase: until the file holds it", "AddPhraseUntilInFile", "ratio_to_F2s", 1.2, None),
    ("Header-click sort (the table alone)", "HeaderClickSort", None, None, 100.0),
    ("Header-click sort, the first after the list is read (the table alone)",
     "FirstHeaderClickSort", None, None, 100.0),
    ("Header-click sort while the last save is written (the table alone)",
     "HeaderClickSortWhileSaving", None, None, 100.0),
    ("The window's pause a moment after an Add (read-ahead)", "PauseAfterAdd", None, None, 16.0),
]
print("| Operation | 100,000 rows | 1,000,000 rows | 1M / 100k | Floor at 1M | Ratio to floor | Goal | Met |")
print("|---|---|---|---|---|---|---|---|")
for label, op, floor, limit, absolute in rows:
    small, big = times[(op, SMALL)], times[(op, BIG)]
    growth = big / small
    cells = [label, ms(small), ms(big), f"{growth:.1f}"]
    goals = []
    met = growth <= 12
    if floor and floor.startswith("ratio"):
        ratio = counters[(op, BIG)][floor]
        cells += ["F2s, timed beside each save", f"{ratio:.2f}"]
        goals.append(f"≤ {limit:g} × F2s")
        met = met and ratio <= limit
    elif floor:
        base = times[(floor, BIG)]
        ratio = big / base
        cells += [f"{floor} {ms(base)}", f"{ratio:.2f}"]
        goals.append(f"≤ {limit:g} × {floor}")
        met = met and ratio <= limit
    else:
        cells += ["", ""]
    if absolute:
        goals.append(f"≤ {absolute:g} ms")
        met = met and big <= absolute
    cells += ["; ".join(goals + ["growth ≤ 12"]), "yes" if met else "**no**"]
    print("| " + " | ".join(cells) + " |")
print(f"| Import: the window's part (taking the grown table) | "
      f"{counters[('ImportText', SMALL)]['window_ms']:.2f} ms | "
      f"{counters[('ImportText', BIG)]['window_ms']:.2f} ms | | | | ≤ 16 ms | "
      f"{'yes' if counters[('ImportText', BIG)]['window_ms'] <= 16 else '**no**'} |")
for n in (SMALL, BIG):
    b = counters[("MemoryHeld", n)]
    goal = "≤ 2.5 × text at 1M" if n == BIG else "(the goal is at 1M)"
    met = ("yes" if b["ratio"] <= 2.5 else "**no**") if n == BIG else ""
    print(f"| Memory held for the rows, {n:,} rows | | | | {b['text_bytes'] / 1e6:.2f} MB of UTF-16 text | "
          f"{b['ratio']:.2f} ({b['held_bytes'] / 1e6:.2f} MB) | {goal} | {met} |")
if len(sys.argv) > 2:
    # bench/memory.sh --json: the whole program's resident anonymous memory,
    # less the same with the default list.
    memory = json.load(open(sys.argv[2]))
    text = {int(n): b for n, b in memory["text_bytes"].items()}
    for stage, label in (("loaded", "the list read"), ("added", "after 100 Adds"),
                         ("sorted", "after a filter and a sort")):
        at = {int(n): f for n, f in memory["stages"][stage].items()}
        lo, mid, hi = at[BIG]["rssanon_ratio"]
        growth = at[BIG]["rssanon_extra_mib"] / at[SMALL]["rssanon_extra_mib"]
        met = "yes" if mid <= 2.5 and growth <= 12 else "**no**"
        print(f"| The whole program's memory for the list (RssAnon), {label} | "
              f"{at[SMALL]['rssanon_extra_mib']:.1f} MiB | {at[BIG]['rssanon_extra_mib']:.1f} MiB | "
              f"{growth:.1f} | {text[BIG] / 1e6:.2f} MB of UTF-16 text | "
              f"{mid:.2f} ({lo:.2f} to {hi:.2f}) | ≤ 2.5 × text; growth ≤ 12 | {met} |")
print()
print("Floors on the same data: " + "; ".join(
    f"{f} {ms(times[(f, SMALL)])} / {ms(times[(f, BIG)])}"
    for f in ("F1_ReadBytes", "F2s_WriteBytesSafely", "F3_Scan")) +
    " (100,000 / 1,000,000 rows).")
print()
print("For comparison: writing the whole file on the window's thread as before "
      f"(WriteDataFile) {ms(times[('WriteDataFile', SMALL)])} / {ms(times[('WriteDataFile', BIG)])}; "
      "fresh memory for the table's texts (mapped anew, every page touched once) "
      f"{ms(times[('FreshMemoryForTexts', SMALL)])} / {ms(times[('FreshMemoryForTexts', BIG)])}.")
