#!/usr/bin/env python3
"""Times whole commands from their start to their exit, in turn, round after
round, so that a slow spell of the machine weighs on each alike, and prints
the median of each and of the ratio of the first to the second, pair by pair.
   time_commands.py ROUNDS COMMAND_A COMMAND_B   (each command one string)"""
import shlex
import statistics
import subprocess
import sys
import time

WARMUP = 10


def run(command):
    start = time.perf_counter_ns()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter_ns() - start) / 1e6


def main():
    rounds = int(sys.argv[1])
    a, b = (shlex.split(c) for c in sys.argv[2:4])
    times_a, times_b, ratios = [], [], []
    for round_ in range(WARMUP + rounds):
        pair = (run(a), run(b)) if round_ % 2 == 0 else tuple(reversed((run(b), run(a))))
        if round_ >= WARMUP:
            times_a.append(pair[0])
            times_b.append(pair[1])
            ratios.append(pair[0] / pair[1])
    print(f"torvane-search, eight addresses: {statistics.median(times_a):.2f} ms")
    print(f"minimal Qt Core program:         {statistics.median(times_b):.2f} ms")
    print(f"ratio (goal <= 1.5):             {statistics.median(ratios):.2f}")


main()
