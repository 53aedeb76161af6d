#!/usr/bin/env bash
# The end-to-end check of the Windows program under Wine: the real launcher
# (sorvane.exe of a MinGW build) on a virtual display opens the window; the
# clean page scans the prefix's C: (a scan only: nothing is cleaned), and a
# picture of the screen is taken. Run twice: with the fonts a Windows has
# (Chinese and emoji outlines copied into the prefix), and again after a
# colour emoji font made of bitmaps only was installed too, on which Qt's
# native font engine would crash.
#
#   tests/wine_e2e/run_e2e.sh BUILD_DIR OUT_DIR
#
# OUT_DIR receives windows-wine.png and each run's output. Exit status 0 when
# both runs passed; each run prints "wine-e2e: <run>: passed" or what failed.
set -euo pipefail

build=$(cd "${1:?usage: run_e2e.sh BUILD_DIR OUT_DIR}" && pwd)
mkdir -p "${2:?usage: run_e2e.sh BUILD_DIR OUT_DIR}"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
for f in sorvane.exe sorvane_gui.dll generic/sorvane_e2e_driver.dll; do
    if [ ! -f "$bin/$f" ]; then
        echo "wine-e2e: $bin/$f is missing (build the MinGW tree with the GUI)" >&2
        exit 1
    fi
done

# shellcheck source=wine_session.sh
. "$here/wine_session.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-wine-e2e.XXXXXX")
trap 'wine_session_stop; rm -rf "$scratch"' EXIT
wine_session_start "$scratch"

# The fonts a Chinese Windows brings, played by free ones under the names the
# window asks for: Microsoft YaHei and Segoe UI (Noto Sans CJK has Latin
# letters too), Consolas, and Segoe UI Emoji, which Qt tries for every
# character the text's own font lacks (Symbola: emoji as outlines).
wine_add_font /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc "Noto Sans CJK SC (TrueType)"
wine_add_font /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc "Noto Sans CJK SC Bold (TrueType)"
wine_add_font /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf "Symbola (TrueType)"
wine_name_font "Microsoft YaHei" "Noto Sans CJK SC"
wine_name_font "Segoe UI" "Noto Sans CJK SC"
wine_name_font "Consolas" "Noto Sans Mono CJK SC"
wine_name_font "Segoe UI Emoji" "Symbola"

# Something for the scan to find on C:: temporary files of the user.
user_temp=$(winepath -u "$(wine cmd /c 'echo %TEMP%' 2>/dev/null </dev/null | tr -d '\r')")
mkdir -p "$user_temp/setup-cache"
truncate -s 3M "$user_temp/sorvane-e2e-1.tmp"
truncate -s 5M "$user_temp/sorvane-e2e-2.tmp"
truncate -s 12M "$user_temp/setup-cache/package.cab"
wine_restart

failures=0

# run NAME PICTURE: starts the launcher with the driver and checks what it
# printed. With PICTURE, the screen is saved there once the scan has ended.
run() {
    local name=$1 picture=${2:-}
    local log=$out/$name.out err=$out/$name.err done=$scratch/$name.done
    local started=$SECONDS
    rm -f "$done"
    : >"$log"
    SORVANE_E2E_DONE=$(winepath -w "$done") wine "$bin/sorvane.exe" -plugin sorvane-e2e \
        >"$log" 2>"$err" </dev/null &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null && ! grep -q '^e2e: ready for the picture' "$log"; do
        if [ $((SECONDS - started)) -gt 600 ]; then
            break
        fi
        sleep 0.5
    done
    if grep -q '^e2e: ready for the picture' "$log" && [ -n "$picture" ]; then
        local geometry
        geometry=$(sed -n 's/^e2e: window at //p' "$log" | tail -n 1)
        # The window may not be on the screen yet when Qt has painted it:
        # tried again for a while.
        local tries=0
        # shellcheck disable=SC2086 # the four numbers of the window's frame
        until wine_screen_png "$picture" $geometry; do
            tries=$((tries + 1))
            [ $tries -lt 50 ] || { rm -f "$picture"; break; }
            sleep 0.2
        done
    fi
    : >"$done"
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill "$pid" 2>/dev/null || true
    local status=0
    wait "$pid" || status=$?
    tr -d '\r' <"$log" >"$log.txt" && mv "$log.txt" "$log"

    local problems=()
    [ "$status" -eq 0 ] || problems+=("exit status $status")
    for text in "✓ Qt5 已安装 (Qt 5.15" "✅ 所有依赖已就绪" "e2e: window shown, platform windows" \
                "e2e: scan finished" "e2e: row: 📁 临时文件" "e2e: closing the window"; do
        grep -qF "$text" "$log" || problems+=("missing: $text")
    done
    for text in "❌" "启动程序时出错" "e2e: FAILED" "按Enter键退出"; do
        if grep -qF "$text" "$log"; then problems+=("printed: $text"); fi
    done
    # The user's temporary files: the 20 MiB placed there, or more.
    local temp_mb
    temp_mb=$(sed -n 's/^e2e: row: 📁 临时文件: \([0-9.]*\) MB.*/\1/p' "$log" | head -n 1)
    if [ -z "$temp_mb" ] || ! awk -v mb="$temp_mb" 'BEGIN { exit !(mb >= 20) }'; then
        problems+=("the temporary files counted ${temp_mb:-nothing}, not the 20 MB placed there")
    fi
    if [ -n "$picture" ] && [ ! -s "$picture" ]; then
        problems+=("no picture")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        echo "wine-e2e: $name: passed ($((SECONDS - started)) s)"
    else
        echo "wine-e2e: $name: FAILED" >&2
        printf '  %s\n' "${problems[@]}" >&2
        sed 's/^/  | /' "$log" "$err" | tail -n 60 >&2
        failures=$((failures + 1))
    fi
}

run outline-fonts "$out/windows-wine.png"

# A colour emoji font made of bitmaps only, installed by the user, and no
# Segoe UI Emoji to come first: Qt's font fallback reaches it for the first
# emoji it draws (the clock's), where its native engine would crash.
wine_add_font /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf "Noto Color Emoji (TrueType)"
wine_unname_font "Segoe UI Emoji"
wine_restart
run bitmap-emoji-font

exit $((failures > 0))
