#!/usr/bin/env python3
"""Builds the benchmark tree: ROOT/Users holding 20,000 folders and 200,000
small files, 1,000 empty folders and 20 sparse files over 100 MiB, all within
the depth that the large-file scan visits."""
import os
import sys

root = sys.argv[1] if len(sys.argv) > 1 else "/tmp/sorvane-bench"
users = os.path.join(root, "Users")
if os.path.isdir(users):
    print(f"{users} exists; remove it to rebuild")
    sys.exit(0)

FOLDERS = 20_000
FILES_PER_FOLDER = 10
payload = b"x" * 512
made = 0
# 20 users x 10 projects x 100 folders = 20,000 folders at depth 3.
for u in range(20):
    for p in range(10):
        for d in range(FOLDERS // 200):
            folder = os.path.join(users, f"user{u:02d}", f"project{p}", f"dir{d:03d}")
            os.makedirs(folder)
            for f in range(FILES_PER_FOLDER):
                with open(os.path.join(folder, f"file{f}.dat"), "wb") as out:
                    out.write(payload[: (f * 37) % 512])
            made += 1
for e in range(1000):
    os.makedirs(os.path.join(users, f"user{e % 20:02d}", "empty", f"e{e:04d}"))
for b in range(20):
    with open(os.path.join(users, f"user{b:02d}", "project0", f"big{b}.bin"), "wb") as out:
        out.truncate(150 * 1048576 + b)
print(f"built {made} folders with {made * FILES_PER_FOLDER} files under {users}")
