#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as .clang-format says, with
# Debian 12's clang-format (version 14); prints what it would change.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    format the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
if ! "$format" --version | grep -q 'version 14\.'; then
    echo "check-format: needs clang-format 14, found: $("$format" --version)"
    exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$format" -i "${files[@]}"
    exit 0
fi
if ! report=$("$format" --dry-run --Werror "${files[@]}" 2>&1); then
    echo "$report" | grep -oE '^[^ :][^:]*\.(cpp|h):[0-9]+' | sort -u -t: -k1,1 | sed 's/^/not formatted, first at /'
    echo "check-format: run scripts/check-format.sh --fix"
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
