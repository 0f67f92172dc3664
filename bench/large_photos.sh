#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Photos that stress the file I/O, as whole processes:
#  - show on photos whose IPTC block lies behind 10 MB and 100 MB of APP1
#    segments that are neither Exif nor XMP, beside exiv2 and iptc
#    (libiptcdata);
#  - set --caption on photos of 60 KB, 50 MB and 1 GB, on disk and on tmpfs,
#    beside exiv2 -M and norvane-save-floor (copy the file to a sibling in
#    the kernel, sync, rename, sync the directory: a safe rewrite with no
#    metadata work), and the same save through the in-place path (a file
#    with a second hard link);
#  - the peak memory (maximum resident set) of each.
#
#   bench/large_photos.sh [BIN_DIR]     (default build/bin)
#
# RUNS timed rounds (default 10) for the small and middle photo, BIG_RUNS
# (default 5, after one warm-up) for the largest; SIZES the photos in bytes
# (default "60000 50000000 1000000000"; empty for no saves); AHEADS the
# bytes in front of the block for show (default "10000000 100000000");
# photos of 100 MB and more are made sparse. Times are medians in
# milliseconds.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/paired_timing.sh"

BIN="${1:-build/bin}"
RUNS="${RUNS:-10}"
BIG_RUNS="${BIG_RUNS:-5}"
SIZES="${SIZES-60000 50000000 1000000000}"
AHEADS="${AHEADS:-10000000 100000000}"
for tool in exiv2 iptc /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "large_photos.sh: $tool is missing" >&2; exit 1; }
done
for tool in norvane-iptc norvane-bench norvane-save-floor; do
    [ -x "$BIN/$tool" ] || { echo "large_photos.sh: build $BIN/$tool first" >&2; exit 1; }
done
BIN="$(cd "$BIN" && pwd)"
N="$BIN/norvane-iptc"
FLOOR="$BIN/norvane-save-floor"
EXIV2_SET="exiv2 '-Mset Iptc.Application2.Caption String Evening'"

work="$(mktemp -d "${TMPDIR:-/tmp}/norvane-large-XXXXXX")"
shm=""
trap 'rm -rf "$work" ${shm:+"$shm"}' EXIT

label() { awk -v b="$1" 'BEGIN { if (b >= 1e9) printf "%g GB", b / 1e9; else if (b >= 1e6) printf "%g MB", b / 1e6; else printf "%g KB", b / 1e3 }'; }
make_photo() { # path size [ahead]
    local sparse=()
    [ "$2" -ge 100000000 ] && sparse=(--sparse)
    "$BIN/norvane-bench" --make-photo="$1" --size="$2" --ahead="${3:-0}" "${sparse[@]}"
}

# --- show, the IPTC behind 10 MB and 100 MB --------------------------------
memory=()
for ahead in $AHEADS; do
    name="$(label "$ahead")"
    make_photo "$work/ahead.jpg" "$((ahead + 60000))" "$ahead"
    time_row "show, IPTC behind $name" "$((RUNS * 4))" "$N show --json $work/ahead.jpg" \
        "exiv2 -pi $work/ahead.jpg" "iptc $work/ahead.jpg"
    memory+=("| show, IPTC behind $name | $(peak "$N" show --json "$work/ahead.jpg") | $(peak exiv2 -pi "$work/ahead.jpg") | $(peak iptc "$work/ahead.jpg") | |")
    rm -f "$work/ahead.jpg"
done
echo "show, median milliseconds:"
echo
print_rows norvane exiv2 iptc
echo

# --- set --caption ----------------------------------------------------------
# saves DIR WHERE: every size in DIR; the photos are removed behind it.
saves() {
    local dir="$1" where="$2" size name runs warmup sync=0
    [ "$where" = disk ] && sync=1
    for size in $SIZES; do
        name="$(label "$size")"
        make_photo "$dir/base.jpg" "$size"
        for who in norvane exiv2 floor inplace; do cp --sparse=always "$dir/base.jpg" "$dir/$who.jpg"; done
        rm -f "$dir/base.jpg"
        ln "$dir/inplace.jpg" "$dir/inplace-link.jpg"
        runs="$RUNS" warmup=3
        [ "$size" -ge 100000000 ] && runs="$BIG_RUNS" warmup=1
        SYNC_FIRST="$sync" WARMUP="$warmup" time_row "set, $name, $where" "$runs" \
            "$N set --caption=Evening $dir/norvane.jpg" "$EXIV2_SET $dir/exiv2.jpg" "$FLOOR $dir/floor.jpg" \
            "$N set --caption=Evening $dir/inplace.jpg"
        if [ "$where" = disk ]; then
            memory+=("| set, $name | $(peak "$N" set --caption=Morning "$dir/norvane.jpg") | $(peak exiv2 \
                '-Mset Iptc.Application2.Caption String Morning' "$dir/exiv2.jpg") | $(peak "$FLOOR" \
                "$dir/floor.jpg") | $(peak "$N" set --caption=Morning "$dir/inplace.jpg") |")
        fi
        rm -f "$dir"/*.jpg
        sync
    done
}

saves "$work" disk
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    shm="$(mktemp -d /dev/shm/norvane-large-XXXXXX)"
    saves "$shm" tmpfs
fi
echo "set --caption, median milliseconds (in place: norvane-iptc on a file with two links):"
echo
print_rows norvane exiv2 floor "in place"
echo
echo "Peak memory, MiB (for show: norvane-iptc, exiv2, iptc; for set: norvane-iptc, exiv2, floor, in place):"
echo
echo "| command | norvane | exiv2 | iptc / floor | in place |"
echo "|---|---:|---:|---:|---:|"
printf '%s\n' "${memory[@]}"
