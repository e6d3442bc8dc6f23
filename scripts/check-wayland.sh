#!/usr/bin/env bash
# Starts a Weston of its own and the program on Qt's wayland platform, opens
# every window there and checks what the compositor was told and what it
# configured: each title exactly the window's caption, the main window held at
# its fixed size. The program is the window driver (tests/app/windowdriver.cpp),
# the real start-up with its windows opened by command, so that no input has
# to be typed or clicked. Weston runs on its X11 backend, on an X server of
# its own: that gives the compositor a seat, and with it a clipboard, which
# its headless backend lacks.
# Usage: check-wayland.sh [DRIVER]
set -euo pipefail
cd "$(dirname "$0")/.."

driver=$(realpath "${1:-build/dev/tests/app/torvane_window_driver}")
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A folder of its own keeps the program's list and settings away from the build.
mkdir -m 700 "$work/home" "$work/run"
cp "$driver" "$work/torvane"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset DISPLAY
exec {xfd}<> <(:)
Xvfb -displayfd "$xfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 15 xdisplay <&"$xfd" || { echo "FAILED: Xvfb did not come up"; cat "$work/xvfb.log"; exit 1; }
socket=torvane-check-$$
DISPLAY=:$xdisplay weston --backend=x11-backend.so --socket="$socket" --idle-time=0 \
    >"$work/weston.log" 2>&1 &
pids+=($!)
export WAYLAND_DISPLAY=$socket
for _ in $(seq 100); do
    wayland-info >"$work/globals.txt" 2>/dev/null && break
    sleep 0.1
done
grep -q xdg_wm_base "$work/globals.txt" || { echo "FAILED: Weston did not come up"; cat "$work/weston.log"; exit 1; }

show_logs() {
    echo "the program's Wayland log (last lines):" >&2
    grep -v '^\[' "$work/wayland.log" | tail -20 >&2 || true
    echo "Weston's output:" >&2
    tail -20 "$work/weston.log" >&2
}

coproc program { QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec "$work/torvane" 2>"$work/wayland.log"; }
program_pid=$program_PID
pids+=("$program_pid")
# bash forgets the coprocess's pipes and id when it ends; these copies stay.
exec {from_program}<&"${program[0]}" {to_program}>&"${program[1]}"
# Reads the program's next answer; every answer has 15 s.
answer() {
    local line
    if ! IFS= read -r -t 15 line <&"$from_program"; then
        echo "FAILED: no answer from the program within 15 s" >&2
        show_logs
        exit 1
    fi
    echo "$line"
}

failed=0
# Titles and sizes as the program saw them once the compositor had configured
# and shown each window.
expect_shown() {
    local key=$1 what=$2 title=$3 line
    line=$(answer)
    if [ "${line#shown "$key" }" = "$line" ] || [ "${line#* * * }" != "$title" ]; then
        echo "FAILED: the $what: expected the title \"$title\", got: $line" >&2
        failed=1
        return
    fi
    echo "$what on Wayland: title \"$title\", $(cut -d' ' -f3 <<<"$line") as configured" >&2
    if [ "$key" = main ] && [ "$(cut -d' ' -f3 <<<"$line")" != 319x551 ]; then
        echo "FAILED: the main window is $(cut -d' ' -f3 <<<"$line"), not its fixed 319x551" >&2
        failed=1
    fi
}

version=$(sed -n 's/^project(Torvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
expect_shown main "main window" "Torvane - v$version"
for entry in "saved:saved-searches window:Saved Searches" "about:About window:About" \
    "history:search history window:Search history" "options:Options window:Options" \
    "filters:Filters window:Filters"; do
    IFS=: read -r key what title <<<"$entry"
    echo "open $key" >&"$to_program"
    expect_shown "$key" "$what" "$title"
    echo close >&"$to_program"
done

# The compositor's side: the titles the program sent, nothing appended, and
# the main window's fixed size as its minimum and maximum.
sent=$(grep -o 'xdg_toplevel@[0-9]*\.set_title("[^"]*")' "$work/wayland.log" |
    sed 's/.*set_title("\(.*\)")/\1/' | sort -u)
expected=$(printf '%s\n' "Torvane - v$version" "Saved Searches" About "Search history" Options Filters | sort -u)
if [ "$sent" != "$expected" ]; then
    echo "FAILED: the titles sent to the compositor were:" >&2
    echo "$sent" >&2
    failed=1
fi
for request in set_min_size set_max_size; do
    if ! grep -q "xdg_toplevel@[0-9]*\.$request(319, 551)" "$work/wayland.log"; then
        echo "FAILED: the main window did not ask for $request(319, 551)" >&2
        failed=1
    fi
done

# Copying the addresses, read back with wl-paste through the seat, the
# clipboard's owner.
echo "copy free shipping" >&"$to_program"
[ "$(answer)" = copied ] || failed=1
if grep -q "'wl_seat'" "$work/globals.txt"; then
    pasted=$(timeout 10 wl-paste -n) || { echo "FAILED: wl-paste read nothing" >&2; failed=1; }
    case "${pasted:-}" in
        https://www.facebook.com/search/*q=free+shipping*) echo "clipboard on Wayland: the addresses" >&2 ;;
        *) echo "FAILED: the clipboard held: ${pasted:-nothing}" >&2; failed=1 ;;
    esac
else
    echo "FAILED: the compositor offers no seat, so there is no clipboard" >&2
    failed=1
fi
echo quit >&"$to_program"
for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
    echo "FAILED: the program did not quit within 10 s" >&2
    failed=1
fi

if [ "$failed" -ne 0 ]; then
    show_logs
    exit 1
fi
echo "Wayland: every window shown with its exact title, the main window at 319x551"
