#!/usr/bin/env bash
# The whole-drive listing from the NTFS master file table against our own
# walk, on a million files.
# Usage: bash bench/mft.sh [FOLDER]   (root; needs a built build/bin/sorvane-cli,
# hyperfine, mkntfs and ntfs-3g; FOLDER keeps the images between runs,
# default /var/tmp/sorvane-mft-bench)
#
#  - FOLDER/mft.img: an NTFS image of 1,000,000 empty files in folders of
#    1,000, filled through ntfs-3g (its $MFT is about 1 GiB; the image is
#    sparse). Made once; making it is timed and printed.
#  - FOLDER/native: the same folders and names on the native file system.
# The table is read through a read-only ntfs-3g mount of the image (as the
# Linux stand-in reads it: from the mount's source); the walk goes over the
# native copy. Both warm: hyperfine's warm-up runs read everything once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-/var/tmp/sorvane-mft-bench}
cli="$here/build/bin/sorvane-cli"
mkdir -p "$dir"
python3 "$here/bench/make_ntfs_bench.py" "$dir/mft.img" "$dir/native"

mnt=$(mktemp -d /tmp/sorvane-mft-bench-mnt.XXXXXX)
ntfs-3g -o ro "$dir/mft.img" "$mnt"
trap 'umount "$mnt"; rmdir "$mnt"' EXIT

table() { SORVANE_DRIVES="C=$mnt" "$cli" list-drive --drive C: --method mft "$@"; }
walk() { SORVANE_DRIVES="C=$dir/native" "$cli" list-drive --drive C: --method walk "$@"; }

# Same answers first: a benchmark of wrong results means nothing.
table_entries=$(table --json | python3 -c 'import json,sys; print(json.load(sys.stdin)["entries"])')
walk_entries=$(walk --json | python3 -c 'import json,sys; print(json.load(sys.stdin)["entries"])')
echo "entries: table $table_entries, walk of the native copy $walk_entries"
[ "$table_entries" = "$walk_entries" ]

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
hyperfine --warmup 2 --runs 10 --export-json /tmp/sorvane-mft-bench.json \
    -n table "SORVANE_DRIVES=C=$mnt $cli list-drive --drive C: --method mft" \
    -n walk "SORVANE_DRIVES=C=$dir/native $cli list-drive --drive C: --method walk"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# CPU time and peak memory of one run each; the program alone, on an empty
# drive, for the part of the memory that is no entry's.
empty=$(mktemp -d)
SORVANE_DRIVES="C=$mnt" /usr/bin/time -f "table: %e s wall, %U s user, %S s system, %M KiB peak" \
    "$cli" list-drive --drive C: --method mft >/dev/null
SORVANE_DRIVES="C=$dir/native" /usr/bin/time -f "walk: %e s wall, %U s user, %S s system, %M KiB peak" \
    "$cli" list-drive --drive C: --method walk >/dev/null
SORVANE_DRIVES="C=$empty" /usr/bin/time -f "program alone: %M KiB peak" "$cli" list-drive --drive C: --method walk >/dev/null
rmdir "$empty"
table --json | python3 -c 'import json,sys; j=json.load(sys.stdin); print("table: %d entries in %.3f s in the program = %.0f records/s; listing %.1f bytes/entry" % (j["entries"], j["seconds"], j["entries"]/j["seconds"], j["table_bytes_per_entry"]))'

echo "load average before: $load_before, after: $load_after ($(nproc) hardware threads)"
python3 - /tmp/sorvane-mft-bench.json <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
t, w = r["table"]["median"], r["walk"]["median"]
print("| listing | median (s) |\n|---|---:|\n| table (ntfs-3g image) | %.3f |\n| walk (native copy) | %.3f |" % (t, w))
print("ratio table/walk: %.3f (goal: at most 0.25)" % (t / w))
PY
