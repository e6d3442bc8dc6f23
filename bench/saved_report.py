#!/usr/bin/env python3
"""Turns torvane_bench's JSON output into the speed table of the README."""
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
    if "ratio" in b:
        counters[(op, n)] = b


def ms(value):
    return f"{value:.2f} ms" if value < 10 else f"{value:.1f} ms"


rows = [
    ("Read the data file into the table", "ReadDataFile", "F1_ReadBytes", 2.0, None),
    ("Write it", "WriteDataFile", "F2_WriteBytes", 3.0, None),
    ("Write it (against a synced, renamed write)", "WriteDataFile", "F2s_WriteBytesSafely", 3.0, None),
    ("One keystroke of the filter", "FilterKeystroke", "F3_Scan", 3.0, 16.0),
    ("Import a text file of n lines", "ImportText", "ReadDataFile", 2.0, None),
    ("Add one phrase", "AddPhrase", "WriteDataFile", 1.2, None),
    ("Header-click sort", "HeaderClickSort", None, None, 100.0),
]
print("| Operation | 100,000 rows | 1,000,000 rows | 1M / 100k | Floor at 1M | Ratio to floor | Goal | Met |")
print("|---|---|---|---|---|---|---|---|")
for label, op, floor, limit, absolute in rows:
    small, big = times[(op, 100000)], times[(op, 1000000)]
    growth = big / small
    cells = [label, ms(small), ms(big), f"{growth:.1f}"]
    goals = []
    met = growth <= (12 if op == "ImportText" else 15)
    if floor:
        base = times[(floor, 1000000)]
        ratio = big / base
        cells += [f"{floor} {ms(base)}", f"{ratio:.1f}"]
        goals.append(f"≤ {limit:g} × {floor}")
        met = met and ratio <= limit
    else:
        cells += ["", ""]
    if absolute:
        goals.append(f"≤ {absolute:g} ms")
        met = met and big <= absolute
    cells += ["; ".join(goals + ["growth ≤ 15"]), "yes" if met else "**no**"]
    print("| " + " | ".join(cells) + " |")
for n in (100000, 1000000):
    b = counters[("MemoryHeld", n)]
    print(f"| Memory held, {n:,} rows | | | | {b['text_bytes'] / 1e6:.2f} MB of UTF-16 text | "
          f"{b['ratio']:.2f} ({b['held_bytes'] / 1e6:.2f} MB) | ≤ 3 × text | "
          f"{'yes' if b['ratio'] <= 3 else '**no**'} |")
print()
print("Floors on the same data: " + "; ".join(
    f"{f} {ms(times[(f, 100000)])} / {ms(times[(f, 1000000)])}"
    for f in ("F1_ReadBytes", "F2_WriteBytes", "F2s_WriteBytesSafely", "F3_Scan")) +
    " (100,000 / 1,000,000 rows).")
print()
print("Fresh memory for the table's texts (mapped anew, every page touched once): "
      f"{ms(times[('FreshMemoryForTexts', 100000)])} / {ms(times[('FreshMemoryForTexts', 1000000)])}.")
