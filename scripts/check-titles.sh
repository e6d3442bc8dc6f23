#!/usr/bin/env bash
# Starts the real program on a virtual X server and reads its windows' titles
# as a window manager sees them: each must be exactly the window's caption,
# with nothing appended by the platform. Usage: check-titles.sh [PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/dev/bin/torvane}")
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A copy in a folder of its own keeps its list and settings there, away from
# the build and the user's files.
cp "$program" "$work/torvane"
mkdir -m 700 "$work/home"

display=":$((200 + $$ % 500))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display HOME=$work/home XDG_RUNTIME_DIR=$work/home QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done

"$work/torvane" >"$work/torvane.log" 2>&1 &
pids+=($!)

# Waits for a visible window of the program whose title matches the pattern
# (an extended regular expression for the whole title) and prints its id.
expect_window() {
    local what=$1 pattern=$2 id name
    for _ in $(seq 150); do
        for id in $(xdotool search --onlyvisible --pid "${pids[1]}" 2>/dev/null); do
            name=$(xdotool getwindowname "$id")
            if [[ $name =~ ^$pattern$ ]]; then
                echo "title of the $what: \"$name\"" >&2
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    echo "FAILED: no $what titled exactly /$pattern/; the program's windows are:" >&2
    for id in $(xdotool search --onlyvisible --pid "${pids[1]}" 2>/dev/null); do
        echo "  \"$(xdotool getwindowname "$id")\"" >&2
    done
    # What the program and the X server said, since the folder goes with the run.
    echo "the program's output:" >&2
    cat "$work/torvane.log" >&2
    echo "the X server's output:" >&2
    cat "$work/xvfb.log" >&2
    return 1
}

failed=0
main=$(expect_window "main window" 'Torvane - v[0-9]+(\.[0-9]+)*') || exit 1
# The button beside the first phrase field opens the saved searches, the
# second toolbar button the About window.
xdotool mousemove --window "$main" 284 91 click 1
expect_window "saved-searches window" 'Saved Searches' >/dev/null || failed=1
xdotool key --clearmodifiers Escape
sleep 0.5
xdotool mousemove --window "$main" 75 25 click 1
expect_window "About window" 'About' >/dev/null || failed=1
xdotool key --clearmodifiers Escape
sleep 0.5
# The toolbar's history and options buttons.
xdotool mousemove --window "$main" 225 25 click 1
expect_window "search history window" 'Search history' >/dev/null || failed=1
xdotool mousemove --window "$main" 275 25 click 1
expect_window "Options window" 'Options' >/dev/null || failed=1
xdotool key --clearmodifiers Escape
sleep 0.5
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+shift+f
expect_window "Filters window" 'Filters' >/dev/null || failed=1

if [ "$failed" -ne 0 ]; then
    cat "$work/torvane.log" >&2
    exit 1
fi
echo "window titles: all exact"
