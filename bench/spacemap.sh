#!/usr/bin/env bash
# The space map's figures: layout and drawing of a million-file tree at
# 1920 x 1080 on one core (a synthetic tree in memory), then the longest time
# the GUI thread goes without its event loop while the page scans the
# 200,000-file bench tree, redraws, zooms, marks the cleanable places and
# moves a folder of 1,000 files to the recycle bin (a scratch one); what the
# page works out once for the scanned tree; and the size tree told at once,
# and one by one, that half of a folder of 100,000 files went.
# Usage: bash bench/spacemap.sh [ROOT]   (needs build/bin/sorvane-spacemap-bench)
# SPACEMAP_CORE (default 1): the core the one-core figures are pinned to; on a
# shared machine pick one that is idle.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/tmp/sorvane-spacemap-bench}
core=${SPACEMAP_CORE:-1}
bench="$here/build/bin/sorvane-spacemap-bench"
# A tree of its own: the removal takes a folder out of it.
rm -rf "$root"
python3 "$here/bench/make_tree.py" "$root"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$root"' EXIT
mkdir -p "$scratch/xdg-data" "$scratch/runtime"
chmod 700 "$scratch/runtime"

echo "== drawing, one core (load: $(cut -d' ' -f1-3 /proc/loadavg))"
QT_QPA_PLATFORM=offscreen taskset -c "$core" "$bench" 1000000
echo "== once a tree, the scanned one (load: $(cut -d' ' -f1-3 /proc/loadavg))"
SORVANE_DRIVES="C=$root" QT_QPA_PLATFORM=offscreen taskset -c "$core" "$bench" --prepare 'C:\Users'
echo "== removals from the size tree (load: $(cut -d' ' -f1-3 /proc/loadavg))"
mkdir -p "$scratch/many/big"
python3 -c '
import sys
for i in range(100000):
    open("%s/file%06d.txt" % (sys.argv[1], i), "w").write("x" * (i % 5000))
' "$scratch/many/big"
SORVANE_DRIVES="C=$scratch/many" QT_QPA_PLATFORM=offscreen taskset -c "$core" "$bench" --removal 'C:\'
echo "== GUI thread (load: $(cut -d' ' -f1-3 /proc/loadavg))"
SORVANE_DRIVES="C=$root" HOME="$root/Users/user00" XDG_DATA_HOME="$scratch/xdg-data" \
    XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
    "$bench" --gui 'C:\Users' 'C:\Users\user00\project1'
