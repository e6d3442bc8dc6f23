#!/usr/bin/env bash
# Builds the Debian package, has lintian check it, unpacks it into a scratch
# root and checks what a user would get: valid desktop entry and AppStream data,
# man pages, bash completion, a torvane-search that prints an address, and a
# torvane that starts without error output.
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

# Debian's own checks, with no error and no warning.
lintian --fail-on error,warning "$deb"
# The packaging's changelog names the version that is packaged.
changelog_version=$(dpkg-parsechangelog -l dist/changelog -S Version)
if [ "$changelog_version" != "$(dpkg-deb -f "$deb" Version)" ]; then
    echo "dist/changelog is at $changelog_version, the package at $(dpkg-deb -f "$deb" Version)"
    exit 1
fi

desktop-file-validate "$root/usr/share/applications/torvane.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
for size in 16 24 32 48 64 128 256; do
    test -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/torvane.png"
done
# The version check's network module, loaded beside the installed program.
test -f "$root/usr/lib/torvane/torvane-versionfetch.so"
test -f "$root/usr/share/doc/torvane/copyright"
test -f "$root/usr/share/doc/torvane/changelog.Debian.gz"
# Nothing shipped may name a folder of the machine that built it: looked for
# in 8-bit and in 16-bit little-endian strings, compressed files unpacked.
shipped=()
while IFS= read -r -d '' file; do
    case $file in
        *.gz) read_file=(zcat -- "$file") ;;
        *) read_file=(cat -- "$file") ;;
    esac
    # grep reads to the end: with pipefail, -q would cut the pipe and lose the match.
    if { "${read_file[@]}" | strings -a; "${read_file[@]}" | strings -a -el; } |
        grep -F -- "$PWD" >/dev/null; then
        shipped+=("$file")
    fi
done < <(find "$root/usr" -type f -print0)
if [ ${#shipped[@]} -ne 0 ]; then
    echo "these shipped files name the build machine's folder $PWD:"
    printf '%s\n' "${shipped[@]}"
    exit 1
fi

# The man pages, written from the programs' option lists, read with man.
for page in torvane:--version torvane-search:--period; do
    program=${page%%:*} option=${page#*:}
    text=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$program.1.gz" | cat)
    if ! grep -qF -- "$option" <<<"$text"; then
        echo "man $program does not list $option:"; echo "$text"; exit 1
    fi
done

# The bash completion offers the periods after --period, and the options.
complete_line() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
             _torvane_search; printf "%s\n" "${COMPREPLY[@]}"' \
        bash "$root/usr/share/bash-completion/completions/torvane-search" "$@"
}
offered=$(complete_line torvane-search --period "")
for period in anytime this-month last-month this-year last-year custom; do
    if ! grep -qx -- "$period" <<<"$offered"; then
        echo "the completion of --period does not offer $period:"; echo "$offered"; exit 1
    fi
done
if [ "$(complete_line torvane-search --per)" != "--period" ]; then
    echo "the completion does not complete --per to --period"; exit 1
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
echo "package $deb: lintian-clean, man pages and completion work, torvane-search prints an address, torvane starts cleanly"
