#!/usr/bin/env python3
"""Runs the start-up probes in turn, round after round, so that a slow spell of
the machine weighs on every probe alike, and writes each probe's times (the
figure each prints: milliseconds from its start to its quit) as JSON.
   run_probes.py ROUNDS OUT.json COMMAND...   (each command one string)"""
import json
import os
import shlex
import subprocess
import sys
import time

WARMUP = 5


def run(command):
    env = dict(os.environ, STARTUP_PROBE_T0=str(time.monotonic_ns()))
    done = subprocess.run(command, capture_output=True, text=True, env=env, check=True)
    return float(done.stdout.split()[-1])


def main():
    rounds, out, commands = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    times = {command: [] for command in commands}
    for round_ in range(WARMUP + rounds):
        # A different probe goes first in each round.
        shift = round_ % len(commands)
        for command in commands[shift:] + commands[:shift]:
            took = run(shlex.split(command))
            if round_ >= WARMUP:
                times[command].append(took)
    json.dump(times, open(out, "w"))


main()
