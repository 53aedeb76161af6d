#!/usr/bin/env bash
# The duplicate finder against jdupes (and fdupes, rmlint beside it) on one
# tree of about 20,000 files and 3 GB, warm cache. Checks first that all find
# the same groups (hard links counted as one file), then times them and
# measures their peak memory. The tree is removed at the end.
# Usage: bash bench/duplicates.sh [ROOT]   (needs build/bin/sorvane-cli, hyperfine, jdupes, fdupes, rmlint)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/tmp/sorvane-dup-bench}
cli="$here/build/bin/sorvane-cli"
out=${TMPDIR:-/tmp}/sorvane-dup-bench-results
mkdir -p "$out"
trap 'rm -rf "$root"' EXIT
python3 "$here/bench/make_dup_tree.py" "$root"
export SORVANE_DRIVES="C=$root"

ours() { "$cli" duplicates --json 'C:\'; }
# Warm the cache, then compare the groups as sets of (device, inode).
find "$root" -type f -exec cat {} + >/dev/null
ours >"$out/ours.json"
jdupes -r "$root" >"$out/jdupes.txt" || true
python3 - "$root" "$out/ours.json" "$out/jdupes.txt" <<'PY'
import json, os, sys
root, ours_file, jdupes_file = sys.argv[1:]
def ident(p):
    st = os.lstat(p)
    return (st.st_dev, st.st_ino)
def normal(groups):
    out = set()
    for g in groups:
        ids = frozenset(ident(p) for p in g)
        if len(ids) >= 2:
            out.add(ids)
    return out
ours = json.load(open(ours_file))
ours_groups = [[root + f["path"][2:].replace("\\", "/") for f in g["files"]] for g in ours["groups"]]
jd, cur = [], []
for line in open(jdupes_file):
    line = line.rstrip("\n")
    if line:
        cur.append(line)
    elif cur:
        jd.append(cur); cur = []
if cur:
    jd.append(cur)
a, b = normal(ours_groups), normal(jd)
print(f"groups: sorvane {len(a)}, jdupes {len(b)}; same: {a == b}; "
      f"sorvane redundant copies {ours['count']}, bytes {ours['bytes']}")
sys.exit(0 if a == b else 1)
PY

echo "machine load: $(uptime)"
hyperfine --warmup 1 --runs 5 --export-markdown "$out/times.md" \
    -n sorvane "$cli duplicates 'C:\\'" \
    -n "jdupes -r" "jdupes -r $root" \
    -n "fdupes -r" "fdupes -r $root" \
    -n rmlint "rmlint -T df -o fdupes:stdout $root"
echo "machine load: $(uptime)"
for cmd in "$cli duplicates C:\\" "jdupes -r $root" "fdupes -r $root" "rmlint -T df -o fdupes:stdout $root"; do
    /usr/bin/time -o "$out/peak.txt" -f "%M KiB peak  ${cmd%% *}" $cmd >/dev/null 2>&1
    cat "$out/peak.txt"
done
cat "$out/times.md"
