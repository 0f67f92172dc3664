#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window opened on the first photo of a folder of N photos (default
# 2,000; each a copy of the sample with a 160 x 120 Exif thumbnail), on
# Qt's offscreen platform: from the start of the process to the strip
# painted with all N photos in it, to the first 8 thumbnails in, and to all
# N thumbnails made. Medians of ROUNDS runs (default 11), ms.
#     bench/window/strip.sh [BUILD_DIR] [N] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
n="${2:-2000}"
rounds="${3:-11}"
bin="$build/bin/norvane_strip"
[ -x "$bin" ] || { echo "strip.sh: build $bin first (NORVANE_BUILD_BENCH=ON)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
convert -size 160x120 gradient:skyblue-navy "$work/thumb.jpg"
cp docs/sample.jpg "$work/one.jpg"
exiftool -q -overwrite_original "-ThumbnailImage<=$work/thumb.jpg" "$work/one.jpg"
mkdir "$work/photos"
for i in $(seq -w 1 "$n"); do cp "$work/one.jpg" "$work/photos/frame$i.jpg"; done
for first in "$work"/photos/*.jpg; do break; done
: >"$work/times"
for _ in $(seq "$rounds"); do
    sync
    start=$(date +%s%N)
    out="$(QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" "$bin" "$first")"
    painted=$(awk '/^painted/ {print $2}' <<<"$out")
    count=$(awk '/^painted/ {print $3}' <<<"$out")
    visible=$(awk '/^visible/ {print $2}' <<<"$out")
    all=$(awk '/^all/ {print $2}' <<<"$out")
    [ "$count" = "$n" ] || { echo "strip.sh: the strip held $count photos, not $n" >&2; exit 1; }
    echo "$(( (painted - start) / 1000 )) $(( (visible - start) / 1000 )) $(( (all - start) / 1000 ))" >>"$work/times"
done
median() { sort -n | awk '{a[NR] = $1} END {printf "%.1f", a[int((NR + 1) / 2)] / 1000}'; }
echo "folder of $n photos, $rounds runs, median ms from the start of the process:"
echo "  strip painted with all photos: $(awk '{print $1}' "$work/times" | median)"
echo "  first 8 thumbnails in:         $(awk '{print $2}' "$work/times" | median)"
echo "  all $n thumbnails made:      $(awk '{print $3}' "$work/times" | median)"
