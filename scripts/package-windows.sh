#!/usr/bin/env bash
# Builds the Windows installer and the portable zip into dist/:
#   dist/Sorvane-<version>-win64-setup.exe   (NSIS: per user, or all users with /ALLUSERS)
#   dist/Sorvane-<version>-win64.zip          (the same folder, to run from anywhere)
# Qt for MinGW is cross-built first when its cache is missing (scripts/qt-mingw.sh).
# BUILD_DIR chooses the MinGW tree (default: build-mingw/); only the program's
# own targets are built there. With SORVANE_SIGN_PKCS12 set, the executables,
# the installer and its uninstaller are signed (see scripts/sign-windows.sh).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

bash scripts/setup.sh
qt=$(bash scripts/qt-mingw.sh | tail -n 1)
build=${BUILD_DIR:-build-mingw}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_PREFIX_PATH="$qt" -DSORVANE_BUILD_GUI=ON >/dev/null
cmake --build "$build" -j"${SORVANE_JOBS:-2}" --target sorvane sorvane-cli sorvane_gui

if [ -z "${SORVANE_SIGN_PKCS12:-}" ]; then
    echo "package-windows: no certificate given (SORVANE_SIGN_PKCS12): nothing is signed"
fi
mkdir -p dist
staging=$(mktemp -d "$repo/dist/.cpack.XXXXXX")
trap 'rm -rf "$staging"' EXIT
(cd "$build" && cpack -G "NSIS;ZIP" -B "$staging" >"$staging/cpack.log" 2>&1) || {
    cat "$staging/cpack.log" >&2
    exit 1
}
made=()
for f in "$staging"/Sorvane-*-win64-setup.exe "$staging"/Sorvane-*-win64.zip; do
    [ -f "$f" ] || { echo "package-windows: cpack made no $(basename "$f")" >&2; cat "$staging/cpack.log" >&2; exit 1; }
    mv -f "$f" dist/
    made+=("dist/$(basename "$f")")
done
for f in "${made[@]}"; do
    echo "package-windows: $f ($(du -h "$f" | cut -f1))"
done
