#!/usr/bin/env bash
# The duplicate finder against jdupes, fdupes and rmlint on two trees, warm
# cache:
#   big:   bench/make_dup_tree.py, about 20,000 files and 3.4 GB (under /tmp);
#   small: bench/make_small_dup_tree.py, 200,000 files of 0.2-12 KB, about
#          800 MB (on tmpfs, /dev/shm).
# For each tree it checks first that all four find the same groups (as sets
# of device+inode, so that hard links count as one file), then times them
# with hyperfine in ROUNDS rounds (each round runs every program RUNS times,
# ours first, so that a change of the machine's load hits all of them), on
# all cores and again on two (taskset), and measures each program's peak
# memory three times. The machine's load is printed before and after each
# timing. The trees are removed at the end.
#   million: bench/make_small_dup_tree.py with 1,000,000 files of 100 B to
#            1 KiB (on tmpfs): `duplicates` and `duplicates --json` (and
#            jdupes) once each with /usr/bin/time, all cores: wall, CPU, peak.
# Usage: bash bench/duplicates.sh [big|small|both|million]
#   OTHER_CLI=/path/to/an/older/sorvane-cli adds that build to the timings.
#   BIG_ROOT, SMALL_ROOT, MILLION_ROOT, RESULTS: where the trees are made (and
#   removed again) and the results kept, so that two runs on one machine
#   keep apart.
#   (needs build/bin/sorvane-cli, hyperfine, jdupes, fdupes, rmlint, /usr/bin/time)
# No measured program writes to /dev/null: rmlint renames an output file in
# its way, and as root that was once /dev/null itself.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
which_trees=${1:-both}
cli="$here/build/bin/sorvane-cli"
out=${RESULTS:-${TMPDIR:-/tmp}/sorvane-dup-bench-results}
rounds=${ROUNDS:-3}
runs=${RUNS:-3}
mkdir -p "$out"
big_root=${BIG_ROOT:-/tmp/sorvane-dup-bench}
small_root=${SMALL_ROOT:-/dev/shm/sorvane-dup-small}
million_root=${MILLION_ROOT:-/dev/shm/sorvane-dup-million}
trap 'rm -rf "$big_root" "$small_root" "$million_root"' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }

# same_groups ROOT: every program's groups against ours, by device and inode.
same_groups() {
    local root=$1
    SORVANE_DRIVES="C=$root" "$cli" duplicates --json 'C:\' >"$out/ours.json"
    jdupes -r "$root" >"$out/jdupes.txt" || true
    fdupes -r "$root" >"$out/fdupes.txt" 2>"$out/fdupes-log.txt" || true
    rmlint -T df -o fdupes:"$out/rmlint.txt" "$root" >"$out/rmlint-log.txt" 2>&1 || true
    python3 - "$root" "$out" <<'PY'
import json, os, sys
root, out = sys.argv[1:]
def ident(p):
    st = os.lstat(p)
    return (st.st_dev, st.st_ino)
def normal(groups):
    found = set()
    for g in groups:
        ids = frozenset(ident(p) for p in g)
        if len(ids) >= 2:
            found.add(ids)
    return found
def blocks(name):
    groups, cur = [], []
    for line in open(os.path.join(out, name)):
        line = line.rstrip("\n")
        if line:
            cur.append(line)
        elif cur:
            groups.append(cur); cur = []
    if cur:
        groups.append(cur)
    return groups
ours = json.load(open(os.path.join(out, "ours.json")))
mine = normal([[root + f["path"][2:].replace("\\", "/") for f in g["files"]] for g in ours["groups"]])
print(f"sorvane: {len(mine)} groups, {ours['count']} redundant copies, {ours['bytes']} bytes")
same = True
for peer in ("jdupes", "fdupes", "rmlint"):
    theirs = normal(blocks(peer + ".txt"))
    print(f"{peer}: {len(theirs)} groups; same as sorvane: {theirs == mine}")
    same = same and theirs == mine
sys.exit(0 if same else 1)
PY
}

# timing NAME ROOT [taskset cores]: hyperfine rounds, then a summary of
# each program's wall and CPU time over all rounds.
timing() {
    local name=$1 root=$2 cores=${3:-}
    local pin=""
    [ -n "$cores" ] && pin="taskset -c $cores "
    local r
    for r in $(seq 1 "$rounds"); do
        echo "[$name${cores:+, cores $cores}] round $r, load before: $(load)"
        local other=()
        [ -n "${OTHER_CLI:-}" ] && other=(-n "sorvane (other build)" "${pin}$OTHER_CLI duplicates 'C:\\'")
        SORVANE_DRIVES="C=$root" hyperfine --warmup 1 --runs "$runs" --style basic --output=pipe \
            --export-json "$out/$name${cores:+-pinned}-$r.json" \
            -n sorvane "${pin}$cli duplicates 'C:\\'" "${other[@]}" \
            -n "jdupes -r" "${pin}jdupes -r $root" \
            -n "fdupes -r" "${pin}fdupes -r $root" \
            -n "rmlint" "${pin}rmlint -T df -o fdupes:stdout $root" >/dev/null
        echo "[$name${cores:+, cores $cores}] round $r, load after:  $(load)"
    done
    python3 - "$out" "$name${cores:+-pinned}" "$rounds" <<'PY'
import json, statistics, sys
out, name, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
by = {}
for r in range(1, rounds + 1):
    for res in json.load(open(f"{out}/{name}-{r}.json"))["results"]:
        b = by.setdefault(res["command"], {"wall": [], "cpu": [], "round_means": []})
        b["wall"] += res["times"]
        b["cpu"] += [u + s for u, s in zip(res["user"], res["system"])] if "user" in res and isinstance(res["user"], list) else [res["user"] + res["system"]] * len(res["times"])
        b["round_means"].append(res["mean"])
ref = by["jdupes -r"]
print(f"| {name} | wall mean [s] | wall min [s] | CPU mean [s] | wall / jdupes per round | CPU / jdupes |")
print("|:---|---:|---:|---:|---:|---:|")
for cmd, b in by.items():
    ratios = ", ".join(f"{m / j:.2f}" for m, j in zip(b["round_means"], ref["round_means"]))
    print(f"| {cmd} | {statistics.mean(b['wall']):.3f} | {min(b['wall']):.3f} | {statistics.mean(b['cpu']):.3f} "
          f"| {ratios} | {statistics.mean(b['cpu']) / statistics.mean(ref['cpu']):.2f} |")
PY
}

# peaks ROOT: peak resident memory of each program, three runs each.
peaks() {
    local root=$1 i cmd
    local cmds=("$cli duplicates C:\\")
    [ -n "${OTHER_CLI:-}" ] && cmds+=("$OTHER_CLI duplicates C:\\")
    cmds+=("jdupes -r $root" "fdupes -r $root" "rmlint -T df -o fdupes:stdout $root")
    for cmd in "${cmds[@]}"; do
        local kib=()
        for i in 1 2 3; do
            SORVANE_DRIVES="C=$root" /usr/bin/time -o "$out/peak.txt" -f "%M" $cmd >"$out/peak-output.txt" 2>&1
            kib+=("$(cat "$out/peak.txt")")
        done
        echo "peak KiB ${cmd%% *}: ${kib[*]}"
    done
}

# million: one run of each, wall, CPU and peak memory.
bench_million() {
    echo "=== million tree"
    rm -rf "$million_root"
    python3 "$here/bench/make_small_dup_tree.py" "$million_root" 1000000 1024
    find "$million_root" -type f -exec cat {} + >"$out/warm.txt"; rm -f "$out/warm.txt"
    local builds=("$cli") b mode
    [ -n "${OTHER_CLI:-}" ] && builds+=("$OTHER_CLI")
    echo "load before: $(load)"
    for b in "${builds[@]}"; do
        for mode in "" "--json"; do
            SORVANE_DRIVES="C=$million_root" /usr/bin/time -o "$out/peak.txt" -f "%e s wall, %U+%S s CPU, %M KiB" \
                "$b" duplicates $mode 'C:\' >"$out/million-output.txt" 2>&1
            echo "$b duplicates $mode: $(cat "$out/peak.txt")"
        done
    done
    /usr/bin/time -o "$out/peak.txt" -f "%e s wall, %U+%S s CPU, %M KiB" jdupes -r "$million_root" >"$out/million-output.txt" 2>&1 || true
    echo "jdupes -r: $(cat "$out/peak.txt")"
    echo "load after: $(load)"
    rm -rf "$million_root"
}

bench_tree() {
    local name=$1 root=$2 maker=$3
    echo "=== $name tree"
    rm -rf "$root"
    python3 "$here/bench/$maker" "$root"
    find "$root" -type f -exec cat {} + >"$out/warm.txt"; rm -f "$out/warm.txt"  # warm the cache
    same_groups "$root"
    timing "$name" "$root"
    timing "$name" "$root" 0,1
    peaks "$root"
    rm -rf "$root"
}

case $which_trees in
    big) bench_tree big "$big_root" make_dup_tree.py ;;
    small) bench_tree small "$small_root" make_small_dup_tree.py ;;
    million) bench_million ;;
    both)
        bench_tree small "$small_root" make_small_dup_tree.py
        bench_tree big "$big_root" make_dup_tree.py
        ;;
    *) echo "usage: bash bench/duplicates.sh [big|small|both|million]" >&2; exit 2 ;;
esac
