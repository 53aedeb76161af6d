#!/usr/bin/env bash
# Cross-builds the smallest Qt 5 for 64-bit Windows that the window needs,
# from Debian's own qtbase source package, with the posix-thread MinGW-w64
# compiler, and installs it into a cache folder keyed by the Qt version, the
# configure line and the compiler version. A cache that is already there is
# reused as it is; the build runs only when it is missing.
#
#   scripts/qt-mingw.sh            prints the Qt prefix on its last line
#
# SORVANE_QT_CACHE chooses the cache's parent folder (default:
# ~/.cache/sorvane). The build takes about a quarter of an hour on two cores;
# see the README for its time and size.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache_root=${SORVANE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane}
jobs=${SORVANE_JOBS:-$(nproc)}

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    as_root=(false)
fi

# The version of the source is the version of the host's own Qt (qtbase5-dev),
# so that the host's moc and the Windows libraries agree.
qt_version=$(dpkg-query -W -f='${Version}' qtbase5-dev 2>/dev/null || true)
if [ -z "$qt_version" ]; then
    echo "qt-mingw: qtbase5-dev is not installed (run scripts/setup.sh first)" >&2
    exit 1
fi

configure_flags=(
    -opensource -confirm-license
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
    -release -shared -strip
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-direct2d
    -qt-zlib -qt-libpng -qt-pcre -qt-freetype -qt-harfbuzz -no-libjpeg
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent
    -no-feature-printer -no-feature-tabletevent
)
compiler_version=$(x86_64-w64-mingw32-g++-posix --version | head -n 1)
key=$(printf '%s\n' "$qt_version" "${configure_flags[*]}" "$compiler_version" | sha256sum | cut -c1-12)
upstream=${qt_version%%+*}
prefix=$cache_root/qt-$upstream-mingw64-$key

if [ -f "$prefix/.complete" ]; then
    echo "qt-mingw: reusing $prefix" >&2
    echo "$prefix"
    exit 0
fi

echo "qt-mingw: building Qt $qt_version for MinGW-w64 into $prefix" >&2
start=$SECONDS

# Debian's source lines: the same archives as the binary ones, as deb-src.
if ! apt-cache showsrc qtbase-opensource-src >/dev/null 2>&1 \
        || [ -z "$(apt-cache showsrc qtbase-opensource-src 2>/dev/null)" ]; then
    src_list=/etc/apt/sources.list.d/sorvane-deb-src.sources
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            | "${as_root[@]}" tee "$src_list" >/dev/null
    else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
            | "${as_root[@]}" tee /etc/apt/sources.list.d/sorvane-deb-src.list >/dev/null
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-qt-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# apt-get source as root warns that it cannot drop to the _apt user; harmless.
apt-get source -qq "qtbase-opensource-src=$qt_version" >/dev/null 2>"$work/source.log" || {
    cat "$work/source.log" >&2
    exit 1
}
src=$(find "$work" -maxdepth 1 -type d -name 'qtbase-opensource-src-*' | head -n 1)
test -n "$src" || { echo "qt-mingw: the source package did not unpack" >&2; exit 1; }

# CROSS_COMPILE names the plain tools; make them the posix-thread ones
# whatever the system's alternatives say.
tools=$work/tools
mkdir -p "$tools"
for t in gcc g++; do ln -s "$(command -v x86_64-w64-mingw32-$t-posix)" "$tools/x86_64-w64-mingw32-$t"; done

mkdir -p "$work/build"
cd "$work/build"
PATH=$tools:$PATH "$src/configure" -prefix "$prefix" "${configure_flags[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 60 "$work/configure.log" >&2
    exit 1
}
PATH=$tools:$PATH make -j"$jobs" >"$work/make.log" 2>&1 || {
    tail -n 60 "$work/make.log" >&2
    exit 1
}
rm -rf "$prefix"
PATH=$tools:$PATH make install >"$work/install.log" 2>&1 || {
    tail -n 60 "$work/install.log" >&2
    exit 1
}
printf '%s\n' "$qt_version" "${configure_flags[*]}" "$compiler_version" >"$prefix/.complete"
echo "qt-mingw: built in $((SECONDS - start)) s, $(du -sh "$prefix" | cut -f1) installed" >&2
echo "$prefix"
