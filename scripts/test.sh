#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: the normal build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then the checks in
# scripts/checks/ in name order. At the end it says how many tests ran and
# names every one skipped, with its reason; under CI=true a skip that
# tests/ci-skips.txt does not allow fails the run.
#
# NORVANE_TEST_SCOPE=normal leaves out the sanitizer build, =ctest the
# checks too (the normal build's CTest alone); the default is all.
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

scope="${NORVANE_TEST_SCOPE:-all}"
case "$scope" in
all | normal | ctest) ;;
*)
    echo "test.sh: NORVANE_TEST_SCOPE is all, normal or ctest, not '$scope'" >&2
    exit 2
    ;;
esac

install_packages scripts/packages/*.txt

build() { # dir, cmake options...
    local dir="$1"
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

builds=(build)
build build -DNORVANE_BUILD_BENCH=ON # built here, run by scripts/bench.sh
if [ "$scope" = all ]; then
    builds+=(build-asan)
    build build-asan -DNORVANE_SANITIZE=ON -DNORVANE_BUILD_BENCH=OFF
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for dir in "${builds[@]}"; do
    (cd "$dir" && ctest --output-on-failure -j "$JOBS")
done

NORVANE_SKIP_LOG="$(mktemp)"
export NORVANE_SKIP_LOG
trap 'rm -f "$NORVANE_SKIP_LOG"' EXIT
checks=0
if [ "$scope" != ctest ]; then
    for check in scripts/checks/*.sh; do
        [ -e "$check" ] || continue
        echo "== $check"
        bash "$check"
        checks=$((checks + 1))
    done
fi

# The skipped tests of a build, from CTest's log: "name<TAB>reason", the
# reason being the line GoogleTest prints under "file:line: Skipped".
ctest_skips() { # build dir
    awk '
        /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); reason = ""; next }
        /: Skipped$/ && reason == "" { getline reason; if (reason ~ /^\[  SKIPPED \]/) reason = "(no reason given)"; next }
        /^Skip regular expression found in output/ { print name "\t" (reason == "" ? "(no reason given)" : reason) }
    ' "$1/Testing/Temporary/LastTest.log"
}

echo "== Tests run"
refused=0
report() { # label, number run in all, skips ("name<TAB>reason" lines)
    local label="$1" total="$2" skips="$3" count=0 name why
    [ -z "$skips" ] || count="$(wc -l <<<"$skips")"
    echo "$label: $((total - count)) ran, $count skipped"
    [ -n "$skips" ] || return 0
    while IFS=$'\t' read -r name why; do
        if ci_allows_skip "$name"; then
            echo "    $name: $why (allowed on CI by tests/ci-skips.txt)"
        else
            echo "    $name: $why"
            refused=$((refused + 1))
        fi
    done <<<"$skips"
}
for dir in "${builds[@]}"; do
    report "$dir" "$(grep -c '^[0-9]*/[0-9]* Testing: ' "$dir/Testing/Temporary/LastTest.log")" "$(ctest_skips "$dir")"
done
[ "$scope" = ctest ] || report "scripts/checks" "$checks" "$(cat "$NORVANE_SKIP_LOG")"
if [ "$refused" -gt 0 ] && [ "${CI:-}" = "true" ]; then
    echo "test.sh: $refused skipped under CI=true that tests/ci-skips.txt does not allow" >&2
    exit 1
fi
echo "All tests passed."
