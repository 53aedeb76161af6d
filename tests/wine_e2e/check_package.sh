#!/usr/bin/env bash
# Checks the Windows packages of dist/ under Wine, in a prefix of its own:
#   per-user: the installer run silently (/S) installs into
#     %LOCALAPPDATA%\Programs\Sorvane exactly the files of the zip, with a
#     Start-menu entry and an entry in the user's "Apps & features"; the
#     installed launcher starts and keeps its window open, missing nothing;
#     a clean writes the journal beside it; the uninstaller, run the way
#     "Apps & features" runs it, leaves nothing behind but that cleaner.log;
#   all users (/ALLUSERS): the same into Program Files and the machine's
#     list, and nothing at all is left after the uninstall;
#   the zip: its programs run from wherever it is unpacked.
#
#   tests/wine_e2e/check_package.sh DIST_DIR
#
# Each check prints "package: <check>: passed" or what failed; the exit
# status is the number of checks that failed.
set -uo pipefail

dist=$(cd "${1:?usage: check_package.sh DIST_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
setup=$(ls "$dist"/Sorvane-*-win64-setup.exe 2>/dev/null | head -n 1)
zip=$(ls "$dist"/Sorvane-*-win64.zip 2>/dev/null | head -n 1)
if [ -z "$setup" ] || [ -z "$zip" ]; then
    echo "package: no installer or zip in $dist (bash scripts/package-windows.sh)" >&2
    exit 1
fi
version=$(basename "$zip" | sed -E 's/^Sorvane-(.*)-win64\.zip$/\1/')

# shellcheck source=wine_session.sh
. "$here/wine_session.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-package.XXXXXX")
trap 'wine_session_stop; rm -rf "$scratch"' EXIT
wine_session_start "$scratch" || exit 1

failed=0
problems=()
problem() { problems+=("$*"); }
verdict() {
    if [ ${#problems[@]} -eq 0 ]; then
        echo "package: $1: passed"
    else
        echo "package: $1: FAILED" >&2
        printf '  %s\n' "${problems[@]}" >&2
        failed=$((failed + 1))
    fi
    problems=()
}

unix_path() { winepath -u "$1" 2>/dev/null; }
# The files below a folder, one relative path a line, sorted.
files_below() { (cd "$1" && find . -type f | sed 's#^\./##' | LC_ALL=C sort); }
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null </dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }

# What the zip holds is the product's folder.
unzip -q "$zip" -d "$scratch/zip"
zip_root=$scratch/zip/$(basename "$zip" .zip)
expected=$(files_below "$zip_root")

# Starts an installed launcher and lets its window run for a while.
# Passes when it printed the whole capability report with nothing missing
# and was still running at the end.
check_launcher() {
    local exe=$1 log=$scratch/launcher.out
    wine "$exe" >"$log" 2>"$scratch/launcher.err" </dev/null &
    local pid=$! waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 80 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        wine_restart
    else
        problem "the launcher ended within 8 s"
    fi
    for text in "✓ Qt5 已安装 (Qt 5.15" "✓ Shell32 回收站接口 已安装" "✅ 所有依赖已就绪" "🚀 正在启动程序..."; do
        grep -qF "$text" "$log" || problem "the launcher did not print: $text"
    done
    if grep -qF "❌" "$log"; then
        problem "the launcher reported: $(grep -F "❌" "$log" | head -n 3 | tr '\n' ' ')"
    fi
}

# Runs the uninstaller as "Apps & features" would, silently, and waits until
# it is done (it runs on from a copy of itself in the temporary folder).
uninstall() {
    local key=$1 quiet
    quiet=$(reg_value "$key" QuietUninstallString)
    if [ -z "$quiet" ]; then
        problem "no QuietUninstallString in $key"
        return
    fi
    local exe=${quiet#\"}
    exe=${exe%%\"*}
    local args=${quiet#*\" }
    # shellcheck disable=SC2086 # the switches of the uninstall command
    wine "$exe" $args </dev/null >/dev/null 2>&1
    local waited=0
    while [ -e "$(unix_path "$exe")" ] && [ $waited -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    wineserver -w
}

# The folder an environment variable of the prefix names, as a host path.
env_folder() { unix_path "$(wine cmd /c "echo %$1%" 2>/dev/null </dev/null | tr -d '\r')"; }

# check_installed DIR KEY MENU: DIR holds exactly the zip's files and the
# uninstaller, MENU the Start-menu entry, KEY the "Apps & features" entry.
check_installed() {
    local dir=$1 key=$2 menu=$3 installed
    if [ ! -d "$dir" ]; then
        problem "nothing installed in $dir"
    else
        installed=$(files_below "$dir" | grep -vx 'Uninstall.exe')
        [ "$installed" = "$expected" ] ||
            problem "installed files differ from the zip's: $(diff <(echo "$expected") <(echo "$installed") | grep '^[<>]' | tr '\n' ' ')"
        [ -f "$dir/Uninstall.exe" ] || problem "no Uninstall.exe"
    fi
    [ -f "$menu/Sorvane.lnk" ] || problem "no Start-menu entry in $menu"
    [ "$(reg_value "$key" DisplayName)" = "Sorvane" ] || problem "no Apps & features entry in $key"
    [ "$(reg_value "$key" DisplayVersion)" = "$version" ] || problem "the entry's version is not $version"
}

# check_removed DIR KEY MENU [KEPT]: after the uninstall DIR holds nothing but
# the file KEPT (or is gone), and the entries are gone.
check_removed() {
    local dir=$1 key=$2 menu=$3 kept=${4:-} left
    left=$(files_below "$dir" 2>/dev/null)
    if [ -n "$kept" ] && ! grep -qx "$kept" <<<"$left"; then
        problem "the user's $kept is gone"
    fi
    local others
    others=$(grep -vx "${kept:-/}" <<<"$left" | tr '\n' ' ')
    [ -z "${others// /}" ] || problem "left behind in $dir: $others"
    [ -z "$(find "$dir" -mindepth 1 -type d 2>/dev/null)" ] || problem "folders left behind in $dir"
    [ -n "$kept" ] || [ ! -e "$dir" ] || problem "$dir is still there"
    [ ! -e "$menu/Sorvane.lnk" ] || problem "the Start-menu entry is still there"
    wine reg query "$key" </dev/null >/dev/null 2>&1 && problem "the Apps & features entry is still there"
}

# --- per user ---------------------------------------------------------------
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane'
wine "$setup" /S </dev/null >/dev/null 2>&1 || problem "the installer ended with status $?"
dir=$(env_folder LOCALAPPDATA)/Programs/Sorvane
menu="$(env_folder APPDATA)/Microsoft/Windows/Start Menu/Programs"
check_installed "$dir" "$user_key" "$menu"
verdict "per-user install"

check_launcher "$(winepath -w "$dir/sorvane.exe")"
verdict "installed launcher starts"

# A clean of the thumbnail caches (none in this prefix) writes its journal
# into the program's folder, which a per-user install lets it write.
wine "$(winepath -w "$dir/sorvane-cli.exe")" clean --yes thumbnails </dev/null >/dev/null 2>&1 ||
    problem "sorvane-cli clean ended with status $?"
[ -s "$dir/cleaner.log" ] || problem "no cleaner.log in the program's folder"
uninstall "$user_key"
check_removed "$dir" "$user_key" "$menu" cleaner.log
verdict "per-user uninstall keeps only cleaner.log"

# --- all users --------------------------------------------------------------
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane'
wine "$setup" /S /ALLUSERS </dev/null >/dev/null 2>&1 || problem "the installer ended with status $?"
dir=$(env_folder ProgramW6432)/Sorvane
menu="$(env_folder ProgramData)/Microsoft/Windows/Start Menu/Programs"
check_installed "$dir" "$machine_key" "$menu"
uninstall "$machine_key"
check_removed "$dir" "$machine_key" "$menu"
verdict "all-users install and uninstall"

# --- the zip ------------------------------------------------------------------
drives=$(wine "$(winepath -w "$zip_root/sorvane-cli.exe")" drives --json 2>/dev/null </dev/null | tr -d '\r')
grep -q '"root": "C:' <<<"$drives" || problem "sorvane-cli from the zip listed no C: ($drives)"
check_launcher "$(winepath -w "$zip_root/sorvane.exe")"
verdict "portable zip runs"

exit "$failed"
