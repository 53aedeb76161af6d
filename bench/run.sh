#!/usr/bin/env bash
# Times sorvane-cli against the standard tools on the same tree, warm cache.
# Usage: bash bench/run.sh [ROOT]   (needs a built build/bin/sorvane-cli and hyperfine)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/tmp/sorvane-bench}
cli="$here/build/bin/sorvane-cli"
python3 "$here/bench/make_tree.py" "$root"

export SORVANE_DRIVES="C=$root"
unset TMP TMPDIR
export TEMP="$root/Users"   # the temp scan then measures the whole tree
# The empty-folder scan walks the home alone: one profile of the tree.
home="$root/Users/user00"

# Same answers first: a benchmark of wrong results means nothing.
ours_empty=$(HOME="$home" "$cli" scan --json empty_folders | python3 -c 'import json,sys; print(json.load(sys.stdin)["total_count"])')
# What it counts: every folder below the home that holds nothing but such
# folders (find -empty counts only the innermost ones).
find_empty=$(python3 - "$home" <<'PY'
import os, sys
home = sys.argv[1]
empty = set()
for folder, subs, files in os.walk(home, topdown=False):
    if folder != home and not files and all(os.path.join(folder, s) in empty for s in subs):
        empty.add(folder)
print(len(empty))
PY
)
ours_large=$("$cli" scan --json large_files | python3 -c 'import json,sys; print(json.load(sys.stdin)["total_count"])')
find_large=$(find "$root" -xdev -type f -size +100M | wc -l)
ours_temp=$("$cli" scan --json temp | python3 -c 'import json,sys; print(round(json.load(sys.stdin)["total_mb"]*1048576))')
echo "empty folders: sorvane $ours_empty, os.walk $find_empty (find -empty: $(find "$home" -xdev -type d -empty | wc -l) innermost)"
echo "large files:   sorvane $ours_large, find $find_large"
echo "temp bytes:    sorvane $ours_temp (files only), du -sb $(du -sb "$root/Users" | cut -f1) (folders included)"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
hyperfine --warmup 2 --runs 10 --export-markdown /tmp/sorvane-bench-empty.md --export-json /tmp/sorvane-bench-empty.json \
    -n sorvane "env HOME=$home $cli scan empty_folders" -n find "find $home -xdev -type d -empty"
hyperfine --warmup 2 --runs 10 --export-markdown /tmp/sorvane-bench-large.md --export-json /tmp/sorvane-bench-large.json \
    -n sorvane "$cli scan large_files" -n find "find $root -xdev -type f -size +100M"
hyperfine --warmup 2 --runs 10 --export-markdown /tmp/sorvane-bench-temp.md --export-json /tmp/sorvane-bench-temp.json \
    -n sorvane "$cli scan temp" -n du "du -sb $root/Users"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Peak memory, to see that it does not grow with the tree.
for key in empty_folders large_files temp; do
    HOME="$home" /usr/bin/time -f "$key: %M KiB peak" "$cli" scan "$key" >/dev/null
done

# The ratios in one table: median wall time of sorvane over its peer's, warm
# cache, 10 runs each (goal: at most 0.5).
echo
echo "load average before: $load_before, after: $load_after ($(nproc) hardware threads)"
python3 - /tmp/sorvane-bench-empty.json /tmp/sorvane-bench-large.json /tmp/sorvane-bench-temp.json <<'PY'
import json, sys
rows = [("scan empty_folders (one home)", "find -xdev -type d -empty"),
        ("scan large_files", "find -xdev -type f -size +100M"),
        ("scan temp", "du -sb")]
print("| scan | peer | sorvane median (s) | peer median (s) | ratio |")
print("|---|---|---:|---:|---:|")
for (ours, peer), path in zip(rows, sys.argv[1:]):
    results = json.load(open(path))["results"]
    a, b = (r["median"] for r in results)
    print(f"| {ours} | {peer} | {a:.3f} | {b:.3f} | {a / b:.2f} |")
PY
