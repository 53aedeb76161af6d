#!/usr/bin/env python3
"""Makes the master-file-table benchmark's two copies of one tree.

  make_ntfs_bench.py IMAGE NATIVE_DIR [FILES]

IMAGE: a sparse NTFS image (mkntfs) filled through ntfs-3g with FILES empty
files (default 1,000,000) in folders of 1,000, so that its $MFT holds one
record per file (about 1 GiB for a million). NATIVE_DIR: the same folders and
names on the native file system, for timing the walk against the table.
Both are kept when they already hold the tree. Prints how long each took.
"""
import os
import subprocess
import sys
import tempfile
import time

PER_FOLDER = 1000


def names(files):
    for i in range(files):
        d, f = divmod(i, PER_FOLDER)
        yield "folder_%04d" % d, "document_%07d.txt" % i


def fill(root, files):
    made = set()
    for folder, name in names(files):
        if folder not in made:
            os.mkdir(os.path.join(root, folder))
            made.add(folder)
        os.close(os.open(os.path.join(root, folder, name), os.O_CREAT | os.O_WRONLY, 0o644))


def main():
    image, native = sys.argv[1], sys.argv[2]
    files = int(sys.argv[3]) if len(sys.argv) > 3 else 1000000
    stamp = image + ".done"
    if not os.path.exists(stamp):
        start = time.time()
        if os.path.exists(image):
            os.remove(image)
        with open(image, "wb") as f:
            f.truncate(max(4 << 30, files * 4096))
        subprocess.run(["mkntfs", "-F", "-q", "-f", "-L", "bench", image], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mnt = tempfile.mkdtemp(prefix="sorvane-mft-bench-")
        # lowntfs-3g goes through the kernel's low-level interface: a third faster per file here.
        subprocess.run(["lowntfs-3g", "-o", "big_writes,noatime", image, mnt], check=True)
        try:
            fill(mnt, files)
        finally:
            subprocess.run(["umount", mnt], check=True)
            os.rmdir(mnt)
        open(stamp, "w").close()
        print("image: %d files through ntfs-3g in %.0f s" % (files, time.time() - start))
    if not os.path.exists(native + ".done"):
        start = time.time()
        subprocess.run(["rm", "-rf", native], check=True)
        os.makedirs(native)
        fill(native, files)
        open(native + ".done", "w").close()
        print("native: %d files in %.0f s" % (files, time.time() - start))


if __name__ == "__main__":
    main()
