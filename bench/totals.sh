#!/usr/bin/env bash
# What counting each file once costs `sorvane-cli scan`: the temporary files
# and the software caches over one temporary folder of N files (300,000 by
# default), which both categories measure, against a build without it.
# Usage: bash bench/totals.sh [BEFORE_CLI] [CLI] [N]   (needs hyperfine and
# GNU time; the tree is kept in /tmp/sorvane-totals-bench: remove it to rebuild)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
before=${1:-}
now=${2:-$here/build/bin/sorvane-cli}
count=${3:-300000}
root=/tmp/sorvane-totals-bench
python3 "$here/bench/make_items_tree.py" "$root/Users/me/AppData/Local" "$count"

export SORVANE_DRIVES="C=$root" HOME="$root/Users/me" TEMP="$root/Users/me/AppData/Local/Temp"
export XDG_DATA_HOME="$root/xdg"
unset TMP TMPDIR APPDATA USERPROFILE

runs=(-n "now: two categories" "$now scan --json temp software_cache" -n "now: one, with items" "$now scan --json --items temp")
if [ -n "$before" ]; then
    runs+=(-n "before: two categories" "$before scan --json temp software_cache"
           -n "before: one, with items" "$before scan --json --items temp")
fi
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) hardware threads)"
"$now" scan --json temp software_cache | python3 -c '
import json, sys
d = json.load(sys.stdin)
print("totals:", d["total_count"], "files,", round(d["total_mb"], 2), "MiB; by category:",
      [c["count"] for c in d["categories"]])'
hyperfine --warmup 1 --runs 10 -N "${runs[@]}"
for cli in "$now" ${before:+"$before"}; do
    /usr/bin/time -f "$cli two categories: %M KiB peak" "$cli" scan --json temp software_cache >/dev/null
    /usr/bin/time -f "$cli one, with items: %M KiB peak" "$cli" scan --json --items temp >/dev/null
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
