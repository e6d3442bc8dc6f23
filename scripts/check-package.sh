#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and checks what a
# user would get: valid desktop entry and AppStream data, a torvane-search that
# prints an address, and a torvane that starts without error output.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset package
deb=$(ls -t build/release/torvane_*_amd64.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
dpkg-deb -f "$deb" Depends
dpkg-deb -f "$deb" Depends | grep -q libhunspell
dpkg-deb -f "$deb" Recommends | grep -q 'hunspell-en-us | hunspell-dictionary'

desktop-file-validate "$root/usr/share/applications/torvane.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
for size in 16 24 32 48 64 128 256; do
    test -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/torvane.png"
done
# The version check's network module, loaded beside the installed program.
test -f "$root/usr/lib/torvane/torvane-versionfetch.so"
# Nothing shipped may name a folder of the machine that built it.
if shipped=$(grep -rlF "$PWD" "$root/usr"); then
    echo "these shipped files name the build machine's folder $PWD:"; echo "$shipped"; exit 1
fi

address=$("$root/usr/bin/torvane-search" --today 2024-03-15 --period this-month free shipping)
case "$address" in
    https://www.facebook.com/search/top/?q=free+shipping\&epa=FILTERS\&filters=eyJ*) ;;
    *) echo "unexpected address: $address"; exit 1 ;;
esac

export HOME="$root/home" XDG_RUNTIME_DIR="$root/run"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# Its version check must not leave this machine: run it without a network.
isolate=()
if unshare -n true 2>/dev/null; then
    isolate=(unshare -n)
elif unshare -rn true 2>/dev/null; then
    isolate=(unshare -rn)
fi
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "${isolate[@]}" "$root/usr/bin/torvane" >"$root/out.txt" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
    echo "torvane ended early with status $status"; cat "$root/out.txt"; exit 1
fi
if [ -s "$root/out.txt" ]; then
    echo "torvane wrote to its output:"; cat "$root/out.txt"; exit 1
fi
echo "package $deb: installs, torvane-search prints an address, torvane starts cleanly"
