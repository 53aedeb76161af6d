#!/usr/bin/env bash
# Pictures of the window for the README (the four pages, a press on a drive
# card, the review of a category's items, the clean confirmation), taken from
# the real window over a small demo drive, so that they show plausible
# figures without touching this machine's own files. The pictures replace
# those in OUTPUT_DIR only when every one of them was taken.
#
#   scripts/screenshots.sh [OUTPUT_DIR]     (default: docs/)
#
# BUILD_DIR chooses the build folder (default: build/). Everything the program
# reads or could remove lies in a temporary folder that is deleted afterwards:
# the drives C: and D:, the home folder, TEMP/TMP and the recycle bin.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build}
out=${1:-$repo/docs}
mkdir -p "$out"
out=$(cd "$out" && pwd)

bash "$repo/scripts/setup.sh"  # fonts and Qt's Chinese texts, as for the program itself
cmake -S "$repo" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target sorvane-screenshots

demo=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-demo.XXXXXX")
trap 'rm -rf "$demo"' EXIT
C=$demo/C
D=$demo/D
home=$C/Users/demo
local_app=$home/AppData/Local

# file PATH SIZE [AGE]: a sparse file of SIZE (truncate's units), optionally AGE old (touch -d).
file() {
    mkdir -p "$(dirname "$1")"
    truncate -s "$2" "$1"
    if [ $# -ge 3 ]; then touch -d "$3" "$1"; fi
}

# Temporary files of the user and of the system, some in nested folders.
for i in $(seq 1 24); do file "$local_app/Temp/tmp$((4000 + i * 7)).tmp" "$((i * 37))K"; done
file "$local_app/Temp/setup-cache/package.cab" 86M
file "$local_app/Temp/setup-cache/extract/setup.msi" 41M
for i in $(seq 1 12); do file "$C/Windows/Temp/cab_${i}_$((i * 913)).tmp" "$((i * 2))M"; done
file "$D/Temp/render-cache.bin" 12M

# Prefetch files.
for name in CHROME.EXE-4A1B2C3D EXPLORER.EXE-0F1E2D3C SVCHOST.EXE-7C6B5A49 CODE.EXE-11223344 \
            WINWORD.EXE-99887766 STEAM.EXE-5566AABB TEAMS.EXE-DEADBEEF NOTEPAD.EXE-01020304; do
    file "$C/Windows/Prefetch/$name.pf" 180K
done

# Downloads: old ones are cleaned, recent ones stay.
file "$home/Downloads/driver-installer-2025.exe" 312M "75 days ago"
file "$home/Downloads/quarterly-report.pdf" 4M "45 days ago"
file "$home/Downloads/photos-archive.zip" 1200M "120 days ago"
file "$home/Downloads/meeting-notes.docx" 300K "2 days ago"

# Logs, caches and update leftovers.
file "$C/Windows/Logs/CBS/CBS.log" 38M
file "$C/Windows/Logs/DISM/dism.log" 9M
for log in Application System Setup Security; do file "$C/Windows/System32/winevt/Logs/$log.evtx" 20M; done
file "$local_app/Microsoft/Windows/Explorer/thumbcache_256.db" 64M
file "$local_app/Microsoft/Windows/Explorer/thumbcache_1024.db" 128M
file "$local_app/Microsoft/Windows/Explorer/iconcache_32.db" 3M
for i in $(seq 1 30); do file "$local_app/Google/Chrome/User Data/Default/Cache/Cache_Data/f_$(printf %06x $i)" "$((i * 120))K"; done
for i in $(seq 1 10); do file "$local_app/Microsoft/Edge/User Data/Default/Cache/Cache_Data/f_$(printf %06x $i)" 900K; done
for i in $(seq 1 6); do file "$local_app/Google/Chrome/User Data/Profile 1/Cache/Cache_Data/f_$(printf %06x $i)" 2M; done
for i in $(seq 1 16); do file "$local_app/Mozilla/Firefox/Profiles/x7k2.default-release/cache2/entries/E$i" 640K; done
file "$local_app/Mozilla/Firefox/Profiles/x7k2.default-release/startupCache/startupCache.8.little" 5M
file "$local_app/Microsoft/Windows/INetCache/IE/ABCD1234/banner[1].png" 2M
file "$C/Windows/SoftwareDistribution/Download/8d3f/windows10.0-kb5034441-x64.cab" 245M
file "$C/Windows/WinSxS/Backup/amd64_microsoft-windows-servicingstack.manifest" 6M
file "$local_app/CrashDumps/explorer.exe.5120.dmp" 48M
file "$C/Windows/MEMORY.DMP" 820M
mkdir -p "$home/Documents/empty-project" "$D/Projects/old-build"

# Large files under the user folders of both drives (sparse: they cost no space).
file "$home/Videos/holiday-2025.mp4" 3G
file "$home/Documents/vm-backup.vmdk" 6G
file "$D/Users/demo/Games/open-world/assets.pak" 18G
file "$D/Users/demo/Videos/raw-footage.mov" 9G

# The recycle bin (the freedesktop.org Trash of the scratch data folder).
trash=$demo/xdg-data/Trash
for name in old-slides.pptx screenshot-backup.zip; do
    file "$trash/files/$name" 27M
    mkdir -p "$trash/info"
    printf '[Trash Info]\nPath=%s\nDeletionDate=2026-01-10T09:30:00\n' "$home/Desktop/$name" \
        >"$trash/info/$name.trashinfo"
done

# The space map shows what lies on the disk: C:'s files take their room for
# real (fallocate writes nothing), the two largest only in part, as a
# sparse disk image does. Their times stay as set: the old downloads stay old.
allocate() {
    local when
    when=$(stat -c %y "$1")
    fallocate -n -l "$2" "$1"
    touch -d "$when" "$1"
}
while IFS= read -r -d '' f; do
    allocate "$f" "$(stat -c %s "$f")"
done < <(find "$C" -type f ! -path "$home/Videos/*" ! -path "$home/Documents/vm-backup.vmdk" -print0)
allocate "$home/Videos/holiday-2025.mp4" 1200M
allocate "$home/Documents/vm-backup.vmdk" 2500M

mkdir -p "$demo/xdg-cache" "$demo/xdg-config" "$demo/runtime" "$demo/shots"
chmod 700 "$demo/runtime"

env -u TMPDIR \
    SORVANE_DRIVES="C=$C;D=$D" \
    SystemDrive="C:" \
    USERPROFILE='C:\Users\demo' \
    HOME="$home" \
    TEMP="$local_app/Temp" \
    TMP="$local_app/Temp" \
    APPDATA='C:\Users\demo\AppData\Roaming' \
    XDG_DATA_HOME="$demo/xdg-data" \
    XDG_CACHE_HOME="$demo/xdg-cache" \
    XDG_CONFIG_HOME="$demo/xdg-config" \
    XDG_RUNTIME_DIR="$demo/runtime" \
    QT_QPA_PLATFORM=offscreen \
    "$build/bin/sorvane-screenshots" "$demo/shots"

for picture in dashboard main-window clean-page review clean-confirm about space-map; do
    test -s "$demo/shots/$picture.png" || { echo "screenshots: $picture.png was not taken" >&2; exit 1; }
done
cp "$demo/shots"/*.png "$out/"
echo "screenshots: written to $out"
