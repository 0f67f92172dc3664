#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window beside a plain Qt dialog with the same widgets, on Qt's
# offscreen platform, the two run in alternation so that a change in the
# machine's load falls on both alike:
#   - start-up: from start to the first painted frame;
#   - a step: from Ctrl+Page Down to the next photo shown in the preview
#     (photos of 24 megapixels, made once in a scratch folder).
# Prints the median and the fastest of each, and the window's medians
# against the plain dialog's.
#     scripts/window-startup.sh [BUILD_DIR] [ROUNDS]    (default build, 31)
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

build="${1:-build}"
rounds="${2:-31}"
export QT_QPA_PLATFORM=offscreen

now_us() { echo $(($(date +%s%N) / 1000)); }

summary() { # name, file of microseconds
    sort -n "$2" | awk -v name="$1" '
        { v[NR] = $1 }
        END { printf "%-28s median %8.1f ms, fastest %8.1f ms (%d)\n", name, v[int((NR + 1) / 2)] / 1000, v[1] / 1000, NR }'
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Start-up.
for bin in norvane_first_paint bare_first_paint; do
    "$build/bin/$bin" >/dev/null 2>&1 || true # warm the file cache
done
for _ in $(seq "$rounds"); do
    for bin in norvane_first_paint bare_first_paint; do
        t0=$(now_us)
        "$build/bin/$bin" >/dev/null 2>&1
        echo $(($(now_us) - t0)) >>"$work/$bin"
    done
done
summary "start-up, window" "$work/norvane_first_paint"
summary "start-up, plain dialog" "$work/bare_first_paint"
awk -v a="$(median "$work/norvane_first_paint")" -v b="$(median "$work/bare_first_paint")" \
    'BEGIN { printf "start-up: window / plain dialog = %.2f\n", a / b }'

# A step: three 24-megapixel photos with a caption each.
if [ -x "$build/bin/norvane_next_photo" ] && [ -x "$build/bin/bare_next_photo" ] && command -v convert >/dev/null; then
    for n in 1 2 3; do
        convert -size 6000x4000 "plasma:fractal" -quality 85 "$work/photo$n.jpg" 2>/dev/null ||
            convert -size 6000x4000 "gradient:blue-orange" -quality 85 "$work/photo$n.jpg"
        "$build/bin/norvane-iptc" set --create --caption="Photo $n" --keyword=bench "$work/photo$n.jpg" >/dev/null
    done
    steps_rounds=$(((rounds + 3) / 4))
    for _ in $(seq "$steps_rounds"); do
        for bin in norvane_next_photo bare_next_photo; do
            NORVANE_STEPS=4 "$build/bin/$bin" "$work/photo2.jpg" >>"$work/$bin" 2>/dev/null
        done
    done
    summary "next photo, window" "$work/norvane_next_photo"
    summary "next photo, plain dialog" "$work/bare_next_photo"
    awk -v a="$(median "$work/norvane_next_photo")" -v b="$(median "$work/bare_next_photo")" \
        'BEGIN { printf "next photo: window / plain dialog = %.2f\n", a / b }'
fi
