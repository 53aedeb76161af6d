#!/usr/bin/env bash
# The size tree (sorvane-cli usage) against du, and its memory at a million
# entries. Usage: bash bench/space.sh [ROOT] [MILLION]
# (needs a built build/bin/sorvane-cli, hyperfine and python3)
#
#  - ROOT (default /tmp/sorvane-bench): the tree of bench/make_tree.py,
#    200,000 files in 20,000 folders below ROOT/Users. `usage --method walk`
#    of it against `du -s` of the same folder, warm: hyperfine, 2 warm-up
#    runs, then 10 (goal: at most 0.5 of du's wall time).
#  - MILLION (default /var/tmp/sorvane-space-million): 1,000,000 empty files
#    in 1,000 folders, named as files on a real drive are (20 bytes), made
#    once. The tree's own memory per entry, names included (goal: at most
#    64 bytes), and the whole program's peak resident size.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/tmp/sorvane-bench}
million=${2:-/var/tmp/sorvane-space-million}
cli="$here/build/bin/sorvane-cli"
python3 "$here/bench/make_tree.py" "$root"

usage() { SORVANE_DRIVES="C=$1" "$cli" usage --method walk "${@:2}"; }

# Same answers first: a benchmark of wrong results means nothing. du counts
# blocks the same way: each file once, every folder's own blocks.
ours=$(usage "$root" --json --depth 0 'C:\Users' | python3 -c 'import json,sys; print(json.load(sys.stdin)["allocated"])')
theirs=$(du -sB1 "$root/Users" | cut -f1)
echo "bytes on disk below Users: sorvane $ours, du -sB1 $theirs"
[ "$ours" = "$theirs" ]

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
hyperfine --warmup 2 --runs 10 --export-json /tmp/sorvane-bench-space.json \
    -n sorvane "env SORVANE_DRIVES=C=$root $cli usage --method walk C:\\\\Users" \
    -n du "du -s $root/Users"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# A million entries, made once.
if [ ! -f "$million.done" ]; then
    start=$SECONDS
    rm -rf "$million"
    python3 - "$million" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(1000):
    folder = os.path.join(root, "folder_%04d" % d)
    os.makedirs(folder)
    for f in range(1000):
        os.close(os.open(os.path.join(folder, "document_%07d.txt" % (d * 1000 + f)), os.O_CREAT | os.O_WRONLY, 0o644))
PY
    touch "$million.done"
    echo "made 1,000,000 files in $((SECONDS - start)) s"
fi
usage "$million" --stats --depth 0 'C:\' >/dev/null
SORVANE_DRIVES="C=$million" /usr/bin/time -f "usage of a million entries: %e s wall, %U s user, %S s system, %M KiB peak" \
    "$cli" usage --method walk --depth 0 'C:\' >/dev/null
empty=$(mktemp -d)
SORVANE_DRIVES="C=$empty" /usr/bin/time -f "the program alone: %M KiB peak" "$cli" usage --method walk 'C:\' >/dev/null
rmdir "$empty"

echo "load average before: $load_before, after: $load_after ($(nproc) hardware threads)"
python3 - /tmp/sorvane-bench-space.json <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
s, d = r["sorvane"], r["du"]
print("| tree of Users (200,000 files) | mean ± σ (s) | median (s) |\n|---|---:|---:|")
for name, x in (("sorvane-cli usage --method walk", s), ("du -s", d)):
    print("| %s | %.3f ± %.3f | %.3f |" % (name, x["mean"], x["stddev"], x["median"]))
print("ratio sorvane/du (median): %.2f (goal: at most 0.5)" % (s["median"] / d["median"]))
PY
