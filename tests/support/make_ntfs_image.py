#!/usr/bin/env python3
"""Makes an NTFS image for the master file table tests: mkntfs, then filled
through ntfs-3g, then unmounted.

  make_ntfs_image.py PROFILE IMAGE [--sector-size N] [--cluster-size N]
                     [--manifest FILE]
  make_ntfs_image.py all FOLDER


PROFILE "features": one of each thing a table reader must get right (a file
with 220 hard links, whose names need an attribute list of their own outside
the record, and one with a few long-named links, whose list stays inside;
a sparse file; a compressed folder; alternate streams; DOS short names; a
symbolic link and a junction; deleted files; a deep tree; non-ASCII names).
PROFILE "many": 28,500 files, written between data files so that the table
grows in many pieces.
PROFILE "users": the folders the large-file scan weighs (Users, Downloads,
Documents), with sparse files above and at its threshold, at and past its
depth, in the folders and with the endings it passes over, a hard link, a
junction and an offline file.
PROFILE "copies": copies of a few files for the duplicate search, small and
large, a hard link among them, and one copy kept offline.
--manifest writes what the mounted image shows, one JSON object a line
(path, kind, size), for checks where no mount can be made (under Wine).
"all" makes the images the tests use in FOLDER: features.img (with
features.manifest), features-4k.img (4 KiB sectors), many.img, users.img and copies.img. Where
something they need is missing it makes none and writes why to
FOLDER/skip-reason instead, for the tests to skip with.
Needs root, mkntfs, ntfs-3g and /dev/fuse.
"""
import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile


def reparse_symlink(target):
    t = target.encode("utf-16-le")
    body = struct.pack("<HHHHI", 0, len(t), len(t), len(t), 1) + t + t  # 1: relative
    return struct.pack("<IHH", 0xA000000C, len(body), 0) + body


def reparse_junction(target):
    sub = ("\\??\\" + target).encode("utf-16-le")
    shown = target.encode("utf-16-le")
    body = struct.pack("<HHHH", 0, len(sub), len(sub) + 2, len(shown)) + sub + b"\0\0" + shown + b"\0\0"
    return struct.pack("<IHH", 0xA0000003, len(body), 0) + body


def setxattr(path, name, value):
    os.setxattr(path, name, value, follow_symlinks=False)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def pattern(n, seed):
    # Not compressible to nothing, yet the same on every run.
    out = bytearray()
    x = seed
    while len(out) < n:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out += x.to_bytes(4, "little")
    return bytes(out[:n])


def fill_features(m):
    write(f"{m}/empty.txt", b"")
    write(f"{m}/small.txt", b"resident data\n")
    write(f"{m}/big.bin", pattern(300000, 1))
    write(f"{m}/one cluster.bin", pattern(4096, 2))
    os.mkdir(f"{m}/empty folder")
    write(f"{m}/read only.txt", b"keep me\n")
    setxattr(f"{m}/read only.txt", "system.ntfs_attrib_be", (0x21).to_bytes(4, "big"))

    os.mkdir(f"{m}/links")
    write(f"{m}/links/target.bin", pattern(5000, 3))
    for i in range(220):
        os.link(f"{m}/links/target.bin", f"{m}/links/hard link number {i:03d} with a name long enough to fill records.bin")
    write(f"{m}/links/few.bin", pattern(70000, 4))
    for i in range(8):
        os.link(f"{m}/links/few.bin", f"{m}/links/{i:02d} " + "long name " * 24 + ".bin")

    with open(f"{m}/sparse.bin", "wb") as f:
        f.truncate(20 << 20)
        f.seek(8 << 20)
        f.write(pattern(4096, 5))

    os.mkdir(f"{m}/compressed")
    setxattr(f"{m}/compressed", "system.ntfs_attrib_be", (0x800).to_bytes(4, "big"))
    write(f"{m}/compressed/text.txt", b"the same words over and over again\n" * 6000)
    write(f"{m}/compressed/zeros.bin", bytes(256 << 10))
    os.mkdir(f"{m}/compressed/inner")
    write(f"{m}/compressed/inner/mixed.bin", pattern(40000, 6) + bytes(90000))

    write(f"{m}/streams.txt", pattern(3000, 7))
    write(f"{m}/streams.txt:extra", pattern(20000, 8))
    write(f"{m}/streams.txt:tiny", b"ten bytes!")
    os.mkdir(f"{m}/folder with stream")
    write(f"{m}/folder with stream:notes", pattern(9000, 9))

    write(f"{m}/A long file name.txt", b"short alias\n")
    setxattr(f"{m}/A long file name.txt", "system.ntfs_dos_name", b"ALONGF~1.TXT")
    os.mkdir(f"{m}/Program Files Folder")
    setxattr(f"{m}/Program Files Folder", "system.ntfs_dos_name", b"PROGRA~1")

    os.mkdir(f"{m}/target folder")
    write(f"{m}/target folder/inside.txt", b"behind a link\n")
    write(f"{m}/symbolic link", b"")
    setxattr(f"{m}/symbolic link", "system.ntfs_reparse_data", reparse_symlink("target folder\\inside.txt"))
    os.mkdir(f"{m}/junction")
    setxattr(f"{m}/junction", "system.ntfs_reparse_data", reparse_junction("C:\\target folder"))

    os.mkdir(f"{m}/deleted")
    for i in range(100):
        write(f"{m}/deleted/file {i:03d}.bin", pattern(2000 + i * 37, 10 + i))
    for i in range(0, 100, 3):
        os.remove(f"{m}/deleted/file {i:03d}.bin")
    os.mkdir(f"{m}/deleted/gone")
    for i in range(20):
        write(f"{m}/deleted/gone/{i}.txt", b"soon gone\n" * i)
    for i in range(20):
        os.remove(f"{m}/deleted/gone/{i}.txt")
    os.rmdir(f"{m}/deleted/gone")

    deep = m
    for level in range(30):
        deep = os.path.join(deep, f"level {level:02d} of a deep tree")
        os.mkdir(deep)
    write(os.path.join(deep, "bottom.txt"), b"far down\n")

    os.mkdir(f"{m}/中文文件夹")
    write(f"{m}/中文文件夹/报告.txt", "数据".encode("utf-8") * 500)
    write(f"{m}/emoji 😀 name.txt", b"smile\n")
    write(f"{m}/Ünïcödé.txt", b"accents\n")
    os.mkdir(f"{m}/Ωmega")
    write(f"{m}/Ωmega/αβγ.bin", pattern(12345, 11))

    # Removed last, so that no later file takes their records: the records
    # stay as they were, only no longer in use.
    for i in range(1, 100, 3):
        os.remove(f"{m}/deleted/file {i:03d}.bin")
    os.remove(f"{m}/links/few.bin")


def fill_many(m):
    for batch in range(57):
        os.mkdir(f"{m}/batch {batch:02d}")
        for i in range(500):
            fd = os.open(f"{m}/batch {batch:02d}/file {batch * 500 + i:05d}.txt", os.O_CREAT | os.O_WRONLY, 0o644)
            if i % 50 == 0:
                os.write(fd, pattern(100 + i, batch))
            os.close(fd)
        # Data between the table's growth steps, so that each step finds its
        # room somewhere else.
        write(f"{m}/batch {batch:02d}.filler", pattern(256 << 10, 1000 + batch))


def fill_users(m):
    # The user folders the large-file scan weighs, with each thing it passes
    # over; the big files are sparse, so the image stays small.
    def big(path, size, attributes=None):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.truncate(size)
        if attributes is not None:
            setxattr(path, "system.ntfs_attrib_be", attributes.to_bytes(4, "big"))

    mib = 1 << 20
    big(f"{m}/Users/me/Videos/film.mkv", 150 * mib)
    big(f"{m}/Users/me/Videos/image.iso", 300 * mib)
    big(f"{m}/Users/me/Videos/image.ISO", 310 * mib)
    big(f"{m}/Users/me/AppData/Local/cache.bin", 200 * mib)
    big(f"{m}/Users/me/appdata/kept.bin", 210 * mib)
    big(f"{m}/Users/me/project/node_modules/module.bin", 220 * mib)
    big(f"{m}/Users/a/b/c/d/e/depth five.bin", 120 * mib)
    big(f"{m}/Users/a/b/c/d/e/f/depth six.bin", 130 * mib)
    big(f"{m}/Users/me/exactly 100 MiB.bin", 100 * mib)
    big(f"{m}/Users/me/one byte more.bin", 100 * mib + 1)
    big(f"{m}/Users/me/报告 大文件.bin", 140 * mib)
    big(f"{m}/Downloads/setup.exe", 250 * mib)
    big(f"{m}/Documents/mail.pst", 110 * mib)
    big(f"{m}/Data/elsewhere.bin", 500 * mib)
    # Offline (0x1000) and sparse with nothing here: Windows keeps its
    # content elsewhere, so it takes no room and is no large file.
    big(f"{m}/Users/me/OneDrive/in the cloud.mkv", 900 * mib, 0x1020)
    os.makedirs(f"{m}/Users/me/Desktop")
    os.link(f"{m}/Users/me/Videos/film.mkv", f"{m}/Users/me/Desktop/film link.mkv")
    os.mkdir(f"{m}/Users/me/junction")
    setxattr(f"{m}/Users/me/junction", "system.ntfs_reparse_data", reparse_junction("C:\\Data"))
    write(f"{m}/Users/me/small.txt", b"small\n")


def fill_copies(m):
    # One copy is kept offline (as a cloud placeholder is): only its
    # attributes say so, and it is never read.
    os.makedirs(f"{m}/copies/sub")
    for name in ("a.txt", "b.txt", "sub/c.txt", "offline.txt"):
        write(f"{m}/copies/{name}", pattern(3000, 30))
    setxattr(f"{m}/copies/offline.txt", "system.ntfs_attrib_be", (0x1020).to_bytes(4, "big"))
    for name in ("big 1.bin", "sub/big 2.bin"):
        write(f"{m}/copies/{name}", pattern(150000, 31))
    os.link(f"{m}/copies/a.txt", f"{m}/copies/a hard link.txt")


def manifest(m, out):
    with open(out, "w", encoding="utf-8") as f:
        for folder, dirs, files in os.walk(m):
            for name in sorted(dirs + files):
                path = os.path.join(folder, name)
                st = os.lstat(path)
                if os.path.islink(path):
                    kind = "link"
                elif os.path.isdir(path):
                    kind = "folder"
                else:
                    kind = "file"
                rel = os.path.relpath(path, m).replace(os.sep, "\\")
                f.write(json.dumps({"path": rel, "kind": kind, "size": st.st_size if kind == "file" else 0},
                                   ensure_ascii=False) + "\n")


def missing():
    if os.geteuid() != 0:
        return "not root: mounting an image needs root"
    for tool in ("mkntfs", "ntfs-3g"):
        if not any(os.access(os.path.join(d, tool), os.X_OK) for d in os.environ.get("PATH", "").split(":") + ["/usr/sbin", "/sbin", "/usr/bin"]):
            return tool + " is not installed (Debian package ntfs-3g)"
    if not os.path.exists("/dev/fuse"):
        return "/dev/fuse is missing: ntfs-3g cannot mount"
    return None


def make_all(folder):
    os.makedirs(folder, exist_ok=True)
    reason_file = os.path.join(folder, "skip-reason")
    if os.path.exists(reason_file):
        os.remove(reason_file)
    why = missing()
    if why:
        with open(reason_file, "w") as f:
            f.write(why + "\n")
        return 0
    me = os.path.abspath(__file__)
    runs = [["features", os.path.join(folder, "features.img"), "--manifest", os.path.join(folder, "features.manifest")],
            ["features", os.path.join(folder, "features-4k.img"), "--sector-size", "4096"],
            ["many", os.path.join(folder, "many.img")],
            ["users", os.path.join(folder, "users.img")],
            ["copies", os.path.join(folder, "copies.img")]]
    for args in runs:
        subprocess.run([sys.executable, me] + args, check=True)
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "all":
        return make_all(sys.argv[2])
    ap = argparse.ArgumentParser()
    ap.add_argument("profile", choices=["features", "many", "users", "copies"])
    ap.add_argument("image")
    ap.add_argument("--sector-size", type=int, default=512)
    ap.add_argument("--cluster-size", type=int, default=0)
    ap.add_argument("--manifest")
    args = ap.parse_args()

    size = (96 if args.profile == "many" else 64) << 20
    if os.path.exists(args.image):
        os.remove(args.image)
    with open(args.image, "wb") as f:
        f.truncate(size)
    cmd = ["mkntfs", "-F", "-q", "-f", "-s", str(args.sector_size), "-L", "sorvane"]
    if args.cluster_size:
        cmd += ["-c", str(args.cluster_size)]
    subprocess.run(cmd + [args.image], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mnt = tempfile.mkdtemp(prefix="sorvane-ntfs-fill-")
    subprocess.run(["ntfs-3g", "-o", "streams_interface=windows", args.image, mnt], check=True)
    try:
        {"features": fill_features, "many": fill_many, "users": fill_users, "copies": fill_copies}[args.profile](mnt)
        if args.manifest:
            manifest(mnt, args.manifest)
    finally:
        subprocess.run(["umount", mnt], check=True)
        os.rmdir(mnt)


if __name__ == "__main__":
    sys.exit(main())
