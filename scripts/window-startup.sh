#!/usr/bin/env bash
# Time from start to the first painted frame of the window, on Qt's
# offscreen platform, beside a plain Qt dialog with the same widgets.
# Prints the median and the fastest of N runs of each (default 31).
#     scripts/window-startup.sh [BUILD_DIR] [N]
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

build="${1:-build}"
runs="${2:-31}"
export QT_QPA_PLATFORM=offscreen

measure() { # program
    local times=() t0 t1
    "$1" >/dev/null 2>&1 || true # warm the file cache
    for _ in $(seq "$runs"); do
        t0=$(date +%s%N)
        "$1" >/dev/null 2>&1
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v name="$(basename "$1")" '
        { v[NR] = $1 }
        END { printf "%-20s median %.1f ms, fastest %.1f ms (%d runs)\n", name, v[int((NR + 1) / 2)] / 1000, v[1] / 1000, NR }'
}

measure "$build/bin/norvane_first_paint"
measure "$build/bin/bare_first_paint"
