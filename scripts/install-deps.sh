#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Torvane need,
# skipping those already present. Uses sudo unless run as root.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang pkg-config
    libhunspell-dev libfontconfig-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-qpa-plugins fonts-dejavu-core
    zlib1g-dev libbenchmark-dev openssl
    xvfb xauth xdotool openbox adwaita-qt6
    desktop-file-utils appstream dpkg-dev time
    help2man lintian man-db binutils
    python3 clang-format git
    hunspell-en-us qt6-wayland weston wayland-utils wl-clipboard
    dbus at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
