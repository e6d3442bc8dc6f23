"""Opens each of the program's windows through the window driver and walks
its tree over AT-SPI, as a screen reader does: every object's role and name,
indented by depth. Compares them with the baseline, or with --rewrite writes
the baseline anew.

Usage: walk.py DRIVER BASELINE [--rewrite]
Runs inside a D-Bus session with the accessibility bus and an X display."""

import json
import subprocess
import sys
import time

import pyatspi

WINDOWS = [
    ("main", None),
    ("saved", "Saved Searches"),
    ("about", "About"),
    ("history", "Search history"),
    ("options", "Options"),
    ("filters", "Filters"),
]
ANSWER_SECONDS = 15
FIND_SECONDS = 15


def answer(program):
    """The driver's next line; every line has ANSWER_SECONDS."""
    import select

    ready, _, _ = select.select([program.stdout], [], [], ANSWER_SECONDS)
    if not ready:
        sys.exit(f"FAILED: no answer from the program within {ANSWER_SECONDS} s")
    line = program.stdout.readline().strip()
    if not line.startswith("shown "):
        sys.exit(f"FAILED: the program answered: {line}")
    return line


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def find_window(pid, title):
    """The program's top-level object titled title, waited for up to FIND_SECONDS."""
    deadline = time.monotonic() + FIND_SECONDS
    while time.monotonic() < deadline:
        app = application(pid)
        if app is not None:
            for window in app:
                if window is not None and window.name == title:
                    return window
        time.sleep(0.2)
    names = [w.name for w in application(pid) or []]
    sys.exit(f"FAILED: no window \"{title}\" over AT-SPI within {FIND_SECONDS} s; there are {names}")


def walk(node, depth=0, out=None):
    out = [] if out is None else out
    out.append(f"{'  ' * depth}{node.getRoleName()}: {node.name}")
    for child in node:
        if child is not None:
            walk(child, depth + 1, out)
    return out


def main():
    driver, baseline_path = sys.argv[1], sys.argv[2]
    rewrite = "--rewrite" in sys.argv[3:]
    program = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    trees = {}
    try:
        for key, title in WINDOWS:
            if key != "main":
                program.stdin.write(f"open {key}\n")
                program.stdin.flush()
            line = answer(program)
            if title is None:
                title = line.split(" ", 3)[3]
            trees[key] = walk(find_window(program.pid, title))
            if key != "main":
                program.stdin.write("close\n")
                program.stdin.flush()
        program.stdin.write("quit\n")
        program.stdin.flush()
        program.wait(timeout=10)
    finally:
        if program.poll() is None:
            program.kill()

    # The main window's title carries the version; the baseline does not.
    trees["main"][0] = trees["main"][0].split(":")[0] + ": Torvane - v<version>"
    if rewrite:
        with open(baseline_path, "w", encoding="utf-8") as f:
            json.dump(trees, f, indent=1, ensure_ascii=False)
            f.write("\n")
        print(f"wrote {baseline_path}: {sum(len(t) for t in trees.values())} objects")
        return
    with open(baseline_path, encoding="utf-8") as f:
        baseline = json.load(f)
    failed = False
    for key, _ in WINDOWS:
        if trees[key] != baseline.get(key):
            failed = True
            print(f"FAILED: the {key} window's tree differs from the baseline:")
            import difflib

            for line in difflib.unified_diff(baseline.get(key, []), trees[key], "baseline", "now", lineterm=""):
                print(line)
        else:
            print(f"{key}: {len(trees[key])} objects as in the baseline")
    if failed:
        print("rewrite the baseline with: scripts/check-accessibility.sh --rewrite")
        sys.exit(1)


if __name__ == "__main__":
    main()
