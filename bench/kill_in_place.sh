#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kill -9 at random moments of saves in place: a large photo with another
# hard link, its keywords growing by about 20 KB, saved by norvane-iptc set
# and killed; then one `show`, which puts back what a cut-short save tore.
# Counts the photo found old, new or anything else, under both names.
#
#   bench/kill_in_place.sh [BIN_DIR]     (default build/bin)
#
# RUNS kills (default 30); MB the photo's size (default 29). DISK_DIR is
# where the photo goes (default TMPDIR or /tmp).
set -euo pipefail

BIN="${1:-build/bin}"
RUNS="${RUNS:-30}"
MB="${MB:-29}"
[ -x "$BIN/norvane-iptc" ] || { echo "kill_in_place.sh: build $BIN/norvane-iptc first" >&2; exit 1; }
BIN="$(cd "$BIN" && pwd)"
work="$(mktemp -d "${DISK_DIR:-${TMPDIR:-/tmp}}/norvane-kill-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fixture="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/exif_iptc.jpg"
mkdir "$work/d"

# The fixture with MB megabytes of scan data (no 0xFF byte) behind its
# start of scan.
python3 - "$fixture" "$work/old.jpg" "$MB" <<'PY'
import os, sys
data = open(sys.argv[1], 'rb').read()
i = data.find(b'\xff\xda')
end = i + 2 + int.from_bytes(data[i + 2:i + 4], 'big')
blob = os.urandom(int(sys.argv[3]) << 20).replace(b'\xff', b'\x00')
open(sys.argv[2], 'wb').write(data[:end] + blob + data[end:])
PY
args=()
for ((i = 0; i < 320; i++)); do
    args+=(--add-keyword "keyword $(printf '%03d' $i) of a caption that grows by twenty kilobytes, more or less")
done
photo="$work/d/photo.jpg"
fresh() { cat "$work/old.jpg" >"$photo"; }
cp "$work/old.jpg" "$photo"
ln "$photo" "$work/d/link.jpg"
old=$(md5sum <"$work/old.jpg" | cut -d' ' -f1)

# How long one save takes: the quickest of three, in microseconds.
took=0
for ((i = 0; i < 3; i++)); do
    fresh
    start=$(date +%s%N)
    "$BIN/norvane-iptc" set -q "${args[@]}" "$photo"
    t=$((($(date +%s%N) - start) / 1000))
    ((took == 0 || t < took)) && took=$t
done
new=$(md5sum <"$photo" | cut -d' ' -f1)
[ "$new" != "$old" ] || { echo "kill_in_place.sh: the save changed nothing" >&2; exit 1; }

olds=0 news=0 torn=0 putback=0 left=0
for ((run = 0; run < RUNS; run++)); do
    fresh
    "$BIN/norvane-iptc" set -q "${args[@]}" "$photo" 2>/dev/null &
    pid=$!
    sleep "$(awk -v t="$took" -v r="$RANDOM" 'BEGIN { printf "%.6f", t * r / 32768 / 1e6 }')"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    "$BIN/norvane-iptc" show "$work/d/link.jpg" >/dev/null 2>"$work/show.err" || true
    grep -q "put back" "$work/show.err" && putback=$((putback + 1))
    now=$(md5sum <"$photo" | cut -d' ' -f1)
    other=$(md5sum <"$work/d/link.jpg" | cut -d' ' -f1)
    if [ "$now" != "$other" ]; then torn=$((torn + 1))
    elif [ "$now" = "$old" ]; then olds=$((olds + 1))
    elif [ "$now" = "$new" ]; then news=$((news + 1))
    else torn=$((torn + 1)); fi
    n=$(ls -A "$work/d" | wc -l)
    [ "$n" = 2 ] || { left=$((left + 1)); find "$work/d" -name '.nv-*' -delete; }
done
echo "kills=$RUNS size=${MB}MB save=$((took / 1000))ms old=$olds new=$news torn=$torn put-back=$putback files-left=$left"
[ "$torn" = 0 ] && [ "$left" = 0 ]
