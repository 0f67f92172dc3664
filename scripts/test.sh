#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: the normal build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then the checks in
# scripts/checks/ in name order.
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

install_packages scripts/packages/*.txt

build() { # dir, cmake options...
    local dir="$1"
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

build build -DNORVANE_BUILD_BENCH=ON # built here, run by scripts/bench.sh
build build-asan -DNORVANE_SANITIZE=ON -DNORVANE_BUILD_BENCH=OFF

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build && ctest --output-on-failure -j "$JOBS")
(cd build-asan && ctest --output-on-failure -j "$JOBS")

for check in scripts/checks/*.sh; do
    [ -e "$check" ] || continue
    echo "== $check"
    bash "$check"
done
echo "All tests passed."
