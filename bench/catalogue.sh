#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# norvane-iptc catalogue and search at an archive's size, on tmpfs:
#  - a tree of PHOTOS (default 100,000) copies of docs/sample.jpg, 100 to a
#    folder: its first catalogue, and a refresh of it unchanged (the median
#    of RUNS, default 5), and the refresh after one photo in a thousand
#    was changed;
#  - a catalogue of ROWS (default 1,000,000) small photos of their own
#    words, and searches over it, each command timed whole (the process's
#    start included) by hyperfine.
#
#   bench/catalogue.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
BIN="$(cd "${1:-$root/build/bin}" && pwd)"
PHOTOS="${PHOTOS:-100000}"
ROWS="${ROWS:-1000000}"
RUNS="${RUNS:-5}"
command -v hyperfine >/dev/null || { echo "catalogue.sh: hyperfine is missing" >&2; exit 1; }

work="$(mktemp -d /dev/shm/norvane-catalogue.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp "$BIN/norvane-iptc" "$work/norvane-iptc"
N="$work/norvane-iptc"
cd "$work"

seconds() { # command...: wall-clock seconds of one run
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

python3 - "$root/docs/sample.jpg" "$PHOTOS" <<'PY'
import os, shutil, sys
sample, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    folder = f"tree/{i // 100:04d}"
    if i % 100 == 0:
        os.makedirs(folder)
    shutil.copyfile(sample, f"{folder}/{i:06d}.jpg")
PY
first=$(seconds "$N" catalogue tree.db tree)
refresh=$(for _ in $(seq "$RUNS"); do seconds "$N" catalogue tree.db tree; done | median)
"$N" set --caption changed $(find tree -name '*.jpg' | awk 'NR % 1000 == 0') >/dev/null
changed=$(seconds "$N" catalogue tree.db tree)
echo "| $PHOTOS photos on tmpfs | s |"
echo "|---|---:|"
echo "| first catalogue | $first |"
echo "| refresh, unchanged (median of $RUNS) | $refresh |"
echo "| refresh, one photo in 1,000 changed | $changed |"
awk -v a="$first" -v b="$refresh" 'BEGIN { printf "(an unchanged refresh is %.1f times faster than the first catalogue)\n\n", a / b }'
rm -rf tree tree.db*

# ROWS small photos, each with fields of its own: a caption of eight words
# of 5,000 (drawn as words are used, a few often, most seldom), a city of
# 200 (Bergen one photo in 50) and three keywords of 1,000 (fjord one photo
# in 30). The IPTC block is written here, not by set, to make a million in
# a minute.
python3 - "$root/tests/fixtures/plain_jfif.jpg" "$ROWS" <<'PY'
import os, random, struct, sys
random.seed(7)
body = open(sys.argv[1], "rb").read()[2:]
n = int(sys.argv[2])
words = [f"w{i:04d}" for i in range(5000)]
weights = [1 / (i + 1) for i in range(5000)]
cities = [f"city{i:03d}" for i in range(199)]
tags = [f"tag{i:03d}" for i in range(999)]

def dataset(number, text):
    data = text.encode()
    return b"\x1c\x02" + bytes([number]) + struct.pack(">H", len(data)) + data

for i in range(n):
    folder = f"rows/{i // 1000:04d}"
    if i % 1000 == 0:
        os.makedirs(folder)
    iim = b"\x1c\x01\x5a\x00\x03\x1b%G" + dataset(120, " ".join(random.choices(words, weights, k=8)))
    iim += dataset(90, "Bergen" if random.random() < 0.02 else random.choice(cities))
    keywords = random.sample(tags, 3)
    if random.random() < 1 / 30:
        keywords[0] = "fjord"
    for k in keywords:
        iim += dataset(25, k)
    if len(iim) % 2:
        iim += b"\0"
    resource = b"8BIM\x04\x04\x00\x00" + struct.pack(">I", len(iim)) + iim
    app13 = b"Photoshop 3.0\0" + resource
    with open(f"{folder}/{i:07d}.jpg", "wb") as f:
        f.write(b"\xff\xd8\xff\xed" + struct.pack(">H", len(app13) + 2) + app13 + body)
PY
rows_first=$(seconds "$N" catalogue rows.db rows)
echo "| $ROWS rows | s |"
echo "|---|---:|"
echo "| first catalogue | $rows_first |"
echo "| database | $(du -m rows.db | cut -f1) MB |"
echo
for q in 'fjord AND city:Bergen' 'w0100 AND w0200' 'caption:w4000' '"w0000 w0001"' 'city:Bergen' 'w000*'; do
    hits=$("$N" search rows.db "$q" | wc -l)
    hyperfine -N -w 3 -r 20 --export-json h.json "$N search rows.db '$q'" >/dev/null 2>&1 ||
        hyperfine -w 3 -r 20 --export-json h.json "$N search rows.db '$q' >/dev/null" >/dev/null
    python3 - "$q" "$hits" <<'PY'
import json, sys
r = json.load(open("h.json"))["results"][0]
print(f"| search {sys.argv[1]!r} | {int(sys.argv[2])} hits | {r['median'] * 1000:.1f} ms (median), {r['max'] * 1000:.1f} ms (max) |")
PY
done
