#!/usr/bin/env bash
# Builds and runs every test, in these steps:
#   1. Qt for MinGW-w64, cross-built once per machine into a cache
#      (scripts/qt-mingw.sh; reused when there);
#   2. the Linux tree (build/): engine, platform stand-in, launcher, workers, UI;
#   3. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (build-asan/);
#   4. the MinGW-w64 tree (build-mingw/): engine, the Win32 platform, the
#      launcher and the GUI tests, run under Wine in a scratch prefix with a
#      scratch XDG data folder (Wine's recycle bin is the Trash there);
#   5. the real launcher under Wine on a virtual display: a scan of the
#      prefix's C: through the window (tests/wine_e2e/run_e2e.sh);
#   6. the installer and the zip (scripts/package-windows.sh), installed,
#      started and uninstalled under Wine (tests/wine_e2e/check_package.sh).
# Exits non-zero when anything fails; prints the time of each step, and the
# last line is the total: "N passed, N failed, N skipped".
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

passed=0
failed=0
skipped=0
timings=()

# Adds the results of one ctest run, read from its log, to the totals. A run
# whose log has no summary line (it crashed, or ran nothing) counts as one
# failure.
tally() {
    local suite=$1 log=$2
    local line total failed_here skipped_here
    line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -z "$line" ]; then
        echo "*** $suite: ctest gave no result" >&2
        failed=$((failed + 1))
        return
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    failed_here=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    skipped_here=$(grep -cE '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled|Not Run)\)$' "$log" || true)
    passed=$((passed + total - failed_here - skipped_here))
    failed=$((failed + failed_here))
    skipped=$((skipped + skipped_here))
    echo "=== $suite: $((total - failed_here - skipped_here)) passed, $failed_here failed, $skipped_here skipped"
}

# build_tree <suite> <dir> [cmake options...]: configures and builds; a
# failed build counts as one failure of the suite.
build_tree() {
    local suite=$1 dir=$2
    shift 2
    echo "=== $suite: building $dir"
    if cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j2; then
        return 0
    fi
    echo "*** $suite: the build failed" >&2
    failed=$((failed + 1))
    return 1
}

# run_tests <suite> <dir> [VAR=value...]: runs ctest in the tree with the
# given extra environment.
run_tests() {
    local suite=$1 dir=$2
    shift 2
    echo "=== $suite: running the tests"
    (cd "$dir" && env "$@" ctest --output-on-failure -j2 </dev/null) 2>&1 | tee "$dir/ctest.log" || true
    tally "$suite" "$dir/ctest.log"
}

# Adds the "<tag>: <name>: passed" / "FAILED" lines of a script's log.
tally_lines() {
    local suite=$1 tag=$2 log=$3
    local p f
    p=$(grep -cE "^$tag: .*: passed" "$log" || true)
    f=$(grep -cE "^$tag: .*: FAILED" "$log" || true)
    if [ $((p + f)) -eq 0 ]; then
        echo "*** $suite: no result" >&2
        f=1
    fi
    passed=$((passed + p))
    failed=$((failed + f))
    echo "=== $suite: $p passed, $f failed, 0 skipped"
}

# 1. Qt for MinGW: built only when its cache is missing.
start=$SECONDS
qt_prefix=""
if qt_prefix=$(bash scripts/qt-mingw.sh | tail -n 1) && [ -n "$qt_prefix" ]; then
    echo "=== qt: $qt_prefix"
else
    echo "*** qt: the cross build of Qt failed; the Windows tree builds without the GUI" >&2
    failed=$((failed + 1))
    qt_prefix=""
fi
timings+=("Qt for MinGW: $((SECONDS - start)) s")

# 2. Linux
start=$SECONDS
if build_tree linux build; then
    timings+=("  linux build: $((SECONDS - start)) s")
    run_tests linux build
fi
timings+=("linux build+tests: $((SECONDS - start)) s")

# 3. Linux with sanitizers. Allocation stacks are taken by the slow unwinder
# (Qt's libraries have no frame pointers) so that the leak suppressions, which
# name a frame a few calls up inside Qt, can match; twelve frames are enough
# for them and keep the Qt tests from slowing down further.
start=$SECONDS
# The developer tools are no tests: this tree leaves them out.
if build_tree sanitizers build-asan -DSORVANE_SANITIZE=ON -DSORVANE_BUILD_TOOLS=OFF; then
    timings+=("  sanitizer build: $((SECONDS - start)) s")
    run_tests sanitizers build-asan \
        "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=12:strict_string_checks=1" \
        "LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
fi
timings+=("sanitizer build+tests: $((SECONDS - start)) s")

# 4. Windows (MinGW-w64) under Wine, in a prefix and a data folder of its own:
# the user's ~/.wine and Trash are never touched.
start=$SECONDS
mingw_options=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
if [ -n "$qt_prefix" ]; then
    mingw_options+=(-DCMAKE_PREFIX_PATH="$qt_prefix" -DSORVANE_BUILD_GUI=ON)
fi
windows_built=false
if build_tree windows build-mingw "${mingw_options[@]}"; then
    windows_built=true
    timings+=("  windows build: $((SECONDS - start)) s")
    wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-wine.XXXXXX")
    wine_data=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-xdg-data.XXXXXX")
    wine_env=(
        "WINEPREFIX=$wine_prefix" "XDG_DATA_HOME=$wine_data" "WINEDEBUG=-all"
        # No Mono or Gecko installer: the tests need neither.
        "WINEDLLOVERRIDES=mscoree,mshtml="
    )
    stop_wine() {
        env "${wine_env[@]}" wineserver -k >/dev/null 2>&1 || true
        env "${wine_env[@]}" wineserver -w >/dev/null 2>&1 || true
        rm -rf "$wine_prefix" "$wine_data"
    }
    trap stop_wine EXIT
    boot=$SECONDS
    # One server for the whole run: each test is a process of its own, and a
    # server that stays up saves each of them its start. It is set up and warmed
    # with one program first: under Wine 8 the first two programs started
    # together on a fresh server can hang for good.
    env -u DISPLAY -u WAYLAND_DISPLAY "${wine_env[@]}" setsid wineserver -p >/dev/null 2>&1 </dev/null &
    env -u DISPLAY -u WAYLAND_DISPLAY "${wine_env[@]}" wineboot -i >/dev/null 2>&1 </dev/null || true
    env -u DISPLAY -u WAYLAND_DISPLAY "${wine_env[@]}" wine cmd /c exit >/dev/null 2>&1 </dev/null || true
    timings+=("  wine prefix set-up: $((SECONDS - boot)) s")
    # The recycle-bin tests start from an empty bin.
    rm -rf build-mingw/test-scratch/xdg-data/Trash
    tests_start=$SECONDS
    run_tests windows build-mingw -u DISPLAY -u WAYLAND_DISPLAY "${wine_env[@]}"
    timings+=("  windows tests: $((SECONDS - tests_start)) s")
    stop_wine
    trap - EXIT
fi
timings+=("windows build+tests: $((SECONDS - start)) s")

if $windows_built && [ -n "$qt_prefix" ]; then
    # 5. The real program under Wine, on a virtual display.
    start=$SECONDS
    echo "=== windows end-to-end: the launcher under Wine"
    bash tests/wine_e2e/run_e2e.sh build-mingw build-mingw/wine-e2e 2>&1 | tee build-mingw/wine-e2e.log || true
    tally_lines "windows end-to-end" wine-e2e build-mingw/wine-e2e.log
    timings+=("windows end-to-end: $((SECONDS - start)) s")

    # 6. The packages, made from the same tree and installed under Wine.
    start=$SECONDS
    echo "=== packages: installer and zip"
    if BUILD_DIR=build-mingw bash scripts/package-windows.sh; then
        timings+=("  packages made: $((SECONDS - start)) s")
        bash tests/wine_e2e/check_package.sh dist 2>&1 | tee build-mingw/package-check.log || true
        tally_lines packages package build-mingw/package-check.log
    else
        echo "*** packages: making the installer or the zip failed" >&2
        failed=$((failed + 1))
    fi
    timings+=("packages: $((SECONDS - start)) s")
fi

timings+=("total: $SECONDS s")
echo
for t in "${timings[@]}"; do
    echo "time: $t"
done
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
