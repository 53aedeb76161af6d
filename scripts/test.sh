#!/usr/bin/env bash
# Builds and runs every test, in three suites:
#   1. the Linux tree (build/): engine, platform stand-in, launcher, workers, UI;
#   2. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (build-asan/);
#   3. the MinGW-w64 tree (build-mingw/): engine and the Win32 platform,
#      run under Wine in a scratch prefix with a scratch XDG data folder (Wine's
#      recycle bin is the Trash there).
# Exits non-zero when anything fails; the last line is the total:
# "N passed, N failed, N skipped".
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

# 1. Linux
start=$SECONDS
if build_tree linux build; then
    run_tests linux build
fi
timings+=("linux build+tests: $((SECONDS - start)) s")

# 2. Linux with sanitizers. Allocation stacks are taken by the slow unwinder
# (Qt's libraries have no frame pointers) so that the leak suppressions, which
# name a frame a few calls up inside Qt, can match; twelve frames are enough
# for them and keep the Qt tests from slowing down further.
start=$SECONDS
if build_tree sanitizers build-asan -DSORVANE_SANITIZE=ON; then
    run_tests sanitizers build-asan \
        "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=12:strict_string_checks=1" \
        "LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
fi
timings+=("sanitizer build+tests: $((SECONDS - start)) s")

# 3. Windows (MinGW-w64) under Wine, in a prefix and a data folder of its own:
# the user's ~/.wine and Trash are never touched.
start=$SECONDS
if build_tree windows build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake; then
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
    run_tests windows build-mingw -u DISPLAY -u WAYLAND_DISPLAY "${wine_env[@]}"
    stop_wine
    trap - EXIT
fi
timings+=("windows build+tests: $((SECONDS - start)) s")

echo
for t in "${timings[@]}"; do
    echo "time: $t"
done
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
