#!/usr/bin/env bash
# `sorvane-cli scan --items temp` over 1,000,000 files: the JSON form against
# the text form, warm cache, and the peak memory of each. Goal: JSON at most
# 1.5 times the text form's time and at most 100 MB at its peak.
# Usage: bash bench/items.sh [ROOT] [CLI]   (needs hyperfine and GNU time; the
# tree is kept for the next run: remove ROOT to rebuild it)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/tmp/sorvane-items-bench}
cli=${2:-$here/build/bin/sorvane-cli}
python3 "$here/bench/make_items_tree.py" "$root"

export SORVANE_DRIVES="C=$root"
unset TMP TMPDIR APPDATA USERPROFILE
export TEMP="$root/Temp"   # the temp scan then lists the whole tree

# Same answers first: every item once, and their sizes add up to the figures.
"$cli" scan --json --items temp | python3 -c '
import json, sys
c = json.load(sys.stdin)["categories"][0]
items = c["items"]
assert len(items) == c["count"] == len({i["path"] for i in items}), "items and count differ"
assert sum(i["size"] for i in items) == round(c["size_mb"] * 1048576), "sizes do not add up"
print("json: %d items, %.2f MiB" % (len(items), c["size_mb"]))'
echo "text: $("$cli" scan --items temp | grep -c '^    file  ') item lines"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
hyperfine --warmup 1 --runs 10 --export-json /tmp/sorvane-bench-items.json \
    -n text "$cli scan --items temp" -n json "$cli scan --json --items temp"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
for form in text json; do
    flag=$([ "$form" = json ] && echo --json || true)
    /usr/bin/time -f "$form: %M KiB peak" "$cli" scan $flag --items temp >/dev/null
done

echo
echo "load average before: $load_before, after: $load_after ($(nproc) hardware threads)"
python3 - /tmp/sorvane-bench-items.json <<'PY'
import json, sys
text, js = json.load(open(sys.argv[1]))["results"]
print("| form | median (s) | min (s) | max (s) |")
print("|---|---:|---:|---:|")
for r in (text, js):
    print(f"| {r['command']} | {r['median']:.3f} | {r['min']:.3f} | {r['max']:.3f} |")
print(f"json / text (medians): {js['median'] / text['median']:.2f}")
PY
