#!/usr/bin/env python3
"""Builds the duplicate-finder benchmark tree: about 20,000 files and 3 GB in
200 folders, about half of them copies in groups of 2 to 5, some files of a
group's size that differ from it only in the middle, and hard links and
symbolic links mixed in. Deterministic (fixed seed)."""
import os
import random
import sys

root = sys.argv[1] if len(sys.argv) > 1 else "/tmp/sorvane-dup-bench"
if os.path.isdir(root):
    print(f"{root} exists; remove it to rebuild")
    sys.exit(0)

rng = random.Random(11)
base = rng.randbytes(40 * 1048576)


def size_of():
    r = rng.random()
    if r < 0.80:
        return rng.randint(1, 64 * 1024)
    if r < 0.98:
        return rng.randint(64 * 1024, 512 * 1024)
    return rng.randint(1048576, 8 * 1048576)


def content(ident, size):
    start = (ident * 7919 * 4096) % (len(base) - size)
    data = bytearray(base[start:start + size])
    tag = ident.to_bytes(8, "little")
    data[0:min(8, size)] = tag[:min(8, size)]
    return data


folders = [os.path.join(root, f"d{a:02d}", f"s{b:02d}") for a in range(20) for b in range(10)]
for f in folders:
    os.makedirs(f)

placed = []
count = 0
total = 0


def put(data):
    global count, total
    path = os.path.join(rng.choice(folders), f"f{count:05d}.bin")
    with open(path, "wb") as out:
        out.write(data)
    placed.append(path)
    count += 1
    total += len(data)


ident = 0
groups = 0
while count < 10_300:  # copies in groups of 2 to 5
    ident += 1
    data = content(ident, size_of())
    for _ in range(rng.randint(2, 5)):
        put(data)
    groups += 1
    if groups % 10 == 0 and len(data) > 8192:  # same size, head and tail: differs in the middle
        other = bytearray(data)
        other[len(other) // 2] ^= 0xFF
        put(other)
while count < 20_000:  # files of their own
    ident += 1
    put(content(ident, size_of()))

for i in range(200):
    target = rng.choice(placed)
    os.link(target, os.path.join(os.path.dirname(target), f"hardlink{i:03d}.bin"))
    target = rng.choice(placed)
    os.symlink(target, os.path.join(rng.choice(folders), f"symlink{i:03d}.bin"))
print(f"built {count} files ({total / 2**30:.2f} GiB, {groups} groups of copies) "
      f"with 200 hard links and 200 symbolic links under {root}")
