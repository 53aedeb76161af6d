#!/usr/bin/env bash
# The space map's figures: layout and drawing of a million-file tree at
# 1920 x 1080 on one core (a synthetic tree in memory), then the longest time
# the GUI thread goes without its event loop while the page scans the
# 200,000-file bench tree, redraws, zooms, marks the cleanable places and
# moves a folder of 1,000 files to the recycle bin (a scratch one).
# Usage: bash bench/spacemap.sh [ROOT]   (needs build/bin/sorvane-spacemap-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/tmp/sorvane-spacemap-bench}
bench="$here/build/bin/sorvane-spacemap-bench"
# A tree of its own: the removal takes a folder out of it.
rm -rf "$root"
python3 "$here/bench/make_tree.py" "$root"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$root"' EXIT
mkdir -p "$scratch/xdg-data" "$scratch/runtime"
chmod 700 "$scratch/runtime"

echo "== drawing, one core (load: $(cut -d' ' -f1-3 /proc/loadavg))"
QT_QPA_PLATFORM=offscreen taskset -c 1 "$bench" 1000000
echo "== GUI thread (load: $(cut -d' ' -f1-3 /proc/loadavg))"
SORVANE_DRIVES="C=$root" HOME="$root/Users/user00" XDG_DATA_HOME="$scratch/xdg-data" \
    XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
    "$bench" --gui 'C:\Users' 'C:\Users\user00\project1'
