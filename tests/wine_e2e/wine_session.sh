# Sourced by the Windows end-to-end checks: a Wine session of its own, away
# from the user's ~/.wine, Trash and fonts, on a virtual X display.
#
#   wine_session_start SCRATCH     prefix, data folder, home and fonts in SCRATCH,
#                                  an Xvfb display; sets DISPLAY and WINEPREFIX
#   wine_add_font FILE NAME        copies a font into the prefix and registers it
#   wine_name_font NAME FAMILY     FAMILY is also found under NAME
#   wine_unname_font NAME          and no longer
#   wine_restart                   ends the Wine server (fonts are read at its start)
#   wine_session_stop              ends Wine and Xvfb
#   wine_screen_png OUT [X Y W H]  the screen (or part of it) as PNG
#
# The prefix sees none of the host's fonts: like a real Windows, it has only
# its own and those copied into its Fonts folder (Wine would otherwise offer
# every font fontconfig knows, bitmap-only colour emoji included).

_wine_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wine_session_start() {
    local scratch=$1
    mkdir -p "$scratch/home" "$scratch/xdg-data" "$scratch/fc-cache"
    cat >"$scratch/fonts.conf" <<FC
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><cachedir>$scratch/fc-cache</cachedir></fontconfig>
FC
    export WINEPREFIX=$scratch/prefix XDG_DATA_HOME=$scratch/xdg-data HOME=$scratch/home
    export FONTCONFIG_FILE=$scratch/fonts.conf WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    unset WAYLAND_DISPLAY
    # A free display number, chosen by Xvfb itself; its screen is kept in a
    # file (XWD) that the pictures are taken from.
    mkdir -p "$scratch/screen"
    : >"$scratch/display"
    Xvfb -displayfd 3 -screen 0 1700x1100x24 -fbdir "$scratch/screen" -nolisten tcp \
        3>"$scratch/display" >/dev/null 2>&1 &
    _wine_xvfb=$!
    local number="" waited=0
    while [ -z "$number" ] && [ $waited -lt 300 ]; do
        sleep 0.1
        waited=$((waited + 1))
        number=$(tr -dc 0-9 <"$scratch/display")
    done
    if [ -z "$number" ]; then
        echo "wine-session: Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=:$number
    _wine_screen=$scratch/screen/Xvfb_screen0
    wineboot -i >/dev/null 2>&1 </dev/null || true
    # The program is made for Windows 10/11; Wine 8 plays Windows 7 unless told.
    wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1 </dev/null
    # A desktop window of Wine's own: the program's window gets a frame and
    # a title bar as on Windows (there is no X window manager here).
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1700x1100 /f >/dev/null 2>&1 </dev/null
    wineserver -w
}

wine_add_font() {
    local file=$1 name=$2
    cp "$file" "$WINEPREFIX/drive_c/windows/Fonts/"
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' /v "$name" \
        /d "$(basename "$file")" /f >/dev/null 2>&1 </dev/null
}

# Wine shows the font FAMILY under NAME as well (its "Replacements"), as the
# family Windows has under that name would be.
wine_name_font() {
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$1" /d "$2" /f >/dev/null 2>&1 </dev/null
}

wine_unname_font() {
    wine reg delete 'HKCU\Software\Wine\Fonts\Replacements' /v "$1" /f >/dev/null 2>&1 </dev/null || true
}

wine_restart() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
}

wine_session_stop() {
    wine_restart
    if [ -n "${_wine_xvfb:-}" ]; then
        kill "$_wine_xvfb" 2>/dev/null || true
        wait "$_wine_xvfb" 2>/dev/null || true
        _wine_xvfb=
    fi
}

wine_screen_png() {
    python3 "$_wine_here/xwd_to_png.py" "$_wine_screen" "$@"
}
