#!/usr/bin/env bash
# Builds the Linux tree (build/) and starts Sorvane. Without a display the
# window opens on a virtual one (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build -j2

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/sorvane "$@"
fi
exec xvfb-run -a -s "-screen 0 1400x900x24" build/bin/sorvane "$@"
