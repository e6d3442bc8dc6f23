#!/usr/bin/env bash
# Starts the program on a virtual X server in a D-Bus session with the
# accessibility bus, opens each window and walks its tree over AT-SPI as a
# screen reader does, comparing every object's role and name with
# tests/accessibility/baseline.json. With --rewrite, writes the baseline anew.
# The program is the window driver (tests/app/windowdriver.cpp), the real
# start-up with its windows opened by command.
# Usage: check-accessibility.sh [--rewrite] [DRIVER]
set -euo pipefail
cd "$(dirname "$0")/.."

rewrite=()
if [ "${1:-}" = --rewrite ]; then
    rewrite=(--rewrite)
    shift
fi
driver=$(realpath "${1:-build/dev/tests/app/torvane_window_driver}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder of its own keeps the program's list and settings away from the build.
mkdir -m 700 "$work/home"
cp "$driver" "$work/torvane"

export HOME=$work/home XDG_RUNTIME_DIR=$work/home QT_QPA_PLATFORM=xcb \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 \
    WORK=$work BASELINE=$PWD/tests/accessibility/baseline.json WALKER=$PWD/tests/accessibility/walk.py
# Debian's python3, the one pyatspi is installed for.
dbus-run-session -- bash -c '
    set -euo pipefail
    display=":$((200 + $$ % 500))"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    xvfb=$!
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/atspi.log" 2>&1 &
    bus=$!
    trap "kill $xvfb $bus 2>/dev/null || true" EXIT
    export DISPLAY=$display
    for _ in $(seq 100); do
        xdotool getmouselocation >/dev/null 2>&1 && break
        sleep 0.1
    done
    /usr/bin/python3 "$WALKER" "$WORK/torvane" "$BASELINE" "$@"
' bash "${rewrite[@]}"
