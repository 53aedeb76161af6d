#!/usr/bin/env python3
"""Builds the tree for the item-listing benchmark: ROOT/Temp holding
1,000,000 small files in 1,000 folders (names of 12 to 30 characters, sizes
0 to 4,095 bytes, written as sparse lengths so that the tree takes inodes,
not disk)."""
import os
import sys

root = sys.argv[1] if len(sys.argv) > 1 else "/tmp/sorvane-items-bench"
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
temp = os.path.join(root, "Temp")
if os.path.isdir(temp):
    print(f"{temp} exists; remove it to rebuild")
    sys.exit(0)

FOLDERS = 1000
per_folder = count // FOLDERS
for d in range(FOLDERS):
    folder = os.path.join(temp, f"folder{d:04d}")
    os.makedirs(folder)
    for f in range(per_folder):
        name = f"item{f:05d}-" + "n" * ((d * 7 + f) % 19) + ".tmp"
        fd = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        os.ftruncate(fd, (d * 131 + f * 17) % 4096)
        os.close(fd)
print(f"built {FOLDERS * per_folder} files in {FOLDERS} folders under {temp}")
