#!/usr/bin/env python3
"""Builds the small-file tree of the duplicate-finder benchmark: 200,000 files
of 0.2 to 12 KB (most of them small, as in photo thumbnails, documents and
source folders) in 2,000 folders, half of them copies in 33,333 groups of
2 to 4 (3 on average), 1 in 20 groups with a file of the same size that
differs in one byte in the middle, and 500 hard links and 500 symbolic links
mixed in. With so many files on so few sizes nearly every file shares its
size with another, so nearly every file is read. Deterministic (fixed seed).
Usage: make_small_dup_tree.py [ROOT] [FILES] [LARGEST]   (LARGEST in bytes, 12288 by default)"""
import os
import random
import sys

root = sys.argv[1] if len(sys.argv) > 1 else "/dev/shm/sorvane-dup-small"
files_wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
if os.path.isdir(root):
    print(f"{root} exists; remove it to rebuild")
    sys.exit(0)

rng = random.Random(27)
lo, hi = 200, int(sys.argv[3]) if len(sys.argv) > 3 else 12 * 1024
lo = min(lo, hi // 2)
base = rng.randbytes(64 * 1048576)
folder_count = max(1, files_wanted // 100)
folders = [os.path.join(root, f"p{a:03d}", f"q{b:02d}") for a in range(folder_count // 20 or 1) for b in range(20)]
for f in folders:
    os.makedirs(f)


def size_of():
    # Skewed towards the small end: a mean of about 4 KB.
    return lo + int((hi - lo) * rng.random() ** 2.2)


def content(ident, size):
    start = (ident * 7919) % (len(base) - size)
    data = bytearray(base[start:start + size])
    data[0:8] = ident.to_bytes(8, "little")
    return data


placed = []
total = 0


def put(data):
    global total
    path = os.path.join(rng.choice(folders), f"f{len(placed):06d}.dat")
    with open(path, "wb") as out:
        out.write(data)
    placed.append(path)
    total += len(data)


ident = 0
groups = 0
in_groups = files_wanted // 2
while len(placed) < in_groups:
    ident += 1
    data = content(ident, size_of())
    for _ in range(rng.choice((2, 3, 3, 4))):
        put(data)
    groups += 1
    if groups % 20 == 0:  # same size, head and tail: differs in the middle
        other = bytearray(data)
        other[len(other) // 2] ^= 0xFF
        put(other)
while len(placed) < files_wanted:
    ident += 1
    put(content(ident, size_of()))

links = max(1, files_wanted // 400)
for i in range(links):
    target = rng.choice(placed)
    os.link(target, os.path.join(os.path.dirname(target), f"hardlink{i:04d}.dat"))
    target = rng.choice(placed)
    os.symlink(target, os.path.join(rng.choice(folders), f"symlink{i:04d}.dat"))
print(f"built {len(placed)} files ({total / 1e6:.0f} MB, {groups} groups of copies) in {len(folders)} folders "
      f"with {links} hard links and {links} symbolic links under {root}")
