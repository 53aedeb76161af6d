#!/usr/bin/env bash
# Installs what building, running and testing Sorvane needs on Debian 12.
# Only missing packages are installed, and the package lists are refreshed
# once, only when something has to be installed. Works as root (CI) or
# through sudo; never asks a question.
set -euo pipefail

# The second line builds Qt for MinGW from Debian's source (scripts/qt-mingw.sh)
# and makes the Windows packages; fonts-symbola gives the Windows checks under
# Wine outlined emoji, as Segoe UI Emoji does on Windows.
packages=(
    cmake ninja-build g++ qtbase5-dev libgtest-dev nlohmann-json3-dev libcli11-dev libxxhash-dev
    dpkg-dev make perl xz-utils nsis osslsigncode
    xvfb xauth fonts-noto-cjk fonts-noto-color-emoji fonts-symbola qttranslations5-l10n
    g++-mingw-w64-x86-64-posix wine wine64 hyperfine ntfs-3g python3
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#packages[@]} packages are installed"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "setup: missing packages (${missing[*]}) and neither root nor sudo to install them" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" </dev/null
