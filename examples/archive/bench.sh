#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How archive.py scales: a tree of 20,000 photos (200 folders of 100 copies
# of docs/sample.jpg, 13 KB with fifteen caption fields) on tmpfs,
# catalogued and edited with 1, 2 and 4 Dask workers (LocalCluster, one
# thread each), beside `norvane-iptc show -r` and `set --csv` over the same
# tree. Each figure is the median of five runs (RUNS), the whole command
# timed (Python's and the cluster's start included), and beside it the time
# archive.py takes from its cluster's start to the last result; the tree is
# made anew before each edit.
#
#   examples/archive/bench.sh [BUILD_DIR] [PHOTOS]
#
# BUILD_DIR (default build) holds bin/norvane-iptc and python/norvane.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
photos="${2:-20000}"
tool="$build/bin/norvane-iptc"
python=/usr/bin/python3
export PYTHONPATH="$build/python"

work="$(mktemp -d /dev/shm/norvane-archive.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"

make_tree() {
    rm -rf tree
    "$python" - "$root/docs/sample.jpg" "$photos" <<'PY'
import os, shutil, sys
sample, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    folder = f"tree/{i // 100:03d}"
    if i % 100 == 0:
        os.makedirs(folder)
    shutil.copyfile(sample, f"{folder}/{i:05d}.jpg")
PY
}
make_tree
"$tool" show -r --csv tree >show.csv
# The edits: a caption and a keyword list for every photo.
"$python" - "$photos" <<'PY'
import csv, sys
with open("edits.csv", "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["file", "caption", "keywords"])
    for i in range(int(sys.argv[1])):
        w.writerow([f"tree/{i // 100:03d}/{i:05d}.jpg", f"Photo {i}", f"archive; photo {i}"])
PY

runs="${RUNS:-5}"
median() { # command...: the median of the runs' wall-clock seconds, and of
    # the seconds archive.py reports from its cluster's start
    local times=() inner=()
    for _ in $(seq "$runs"); do
        [ "${FRESH:-}" ] && make_tree
        local start=$EPOCHREALTIME
        "$@" >/dev/null 2>err.txt || true
        times+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')")
        inner+=("$(sed -n "s/.* \([0-9.]*\) s from the cluster's start$/\1/p" err.txt)")
    done
    local mid=$(((runs + 1) / 2))
    echo "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "${mid}p") $(printf '%s\n' "${inner[@]}" | sort -n | sed -n "${mid}p")"
}
row() { # label "seconds [seconds from the cluster's start]"
    set -- "$1" $2
    awk -v l="$1" -v s="$2" -v w="${3:-}" -v n="$photos" 'BEGIN {
        printf "| %s | %.2f | %.0f | %s |\n", l, s, n / s, w == "" ? "" : sprintf("%.2f (%.0f/s)", w, n / w) }'
}

echo "| $photos photos on tmpfs | s | photos/s | s from the cluster's start |"
echo "|---|---:|---:|---:|"
row '`norvane-iptc show -r --csv`' "$(median "$tool" show -r --csv tree)"
for w in 1 2 4; do
    row "catalogue, $w worker$([ "$w" = 1 ] || echo s)" \
        "$(median "$python" "$here/archive.py" catalogue tree cat.csv --workers "$w")"
done
cmp -s cat.csv show.csv && echo "(the catalogue is byte for byte show -r --csv's)"
paths=(tree/*/*.jpg)
row '`norvane-iptc set --csv`' "$(FRESH=1 median "$tool" set --csv=edits.csv "${paths[@]}")"
for w in 1 2 4; do
    row "apply, $w worker$([ "$w" = 1 ] || echo s)" \
        "$(FRESH=1 median "$python" "$here/archive.py" apply edits.csv --workers "$w")"
done
