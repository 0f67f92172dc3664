#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The ratios norvane-iptc and the window are held to beside their peers, in
# one run:
#  - show of a small photo without XMP beside iptc (libiptcdata) and
#    exiv2 -pi, and of the same photo with an XMP packet beside exiv2 -pa;
#  - set --caption over 1,000 small photos with XMP beside exiv2 -M, on the
#    disk and on a memory filesystem (norvane-iptc syncs what it writes,
#    exiv2 does not);
#  - the window's step to the next photo of a small photo beside a plain Qt
#    dialog with the same widgets (bench/window/).
#
#   bench/peer_ratios.sh [BIN_DIR]     (default build/bin)
#
# The show rows are hyperfine's (no shell between), ROUNDS rounds (default
# 10) of RUNS runs of each command (default 100): a round's medians make its
# ratios, and the row shows the medians over the rounds, so that a change
# in the machine's load falls on every command alike. The set rows are
# paired_timing.sh's, SET_RUNS rounds (default 5). Times in milliseconds.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/paired_timing.sh"

BIN="${1:-build/bin}"
ROUNDS="${ROUNDS:-10}"
RUNS="${RUNS:-100}"
SET_RUNS="${SET_RUNS:-5}"
FILES="${FILES:-1000}"
for tool in hyperfine exiv2 iptc python3; do
    command -v "$tool" >/dev/null || { echo "peer_ratios.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$BIN/norvane-iptc" ] && [ -x "$BIN/norvane-bench" ] ||
    { echo "peer_ratios.sh: build $BIN/norvane-iptc and $BIN/norvane-bench first" >&2; exit 1; }
BIN="$(cd "$BIN" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/norvane-ratios-XXXXXX")"
shm=""
trap 'rm -rf "$work" ${shm:+"$shm"}' EXIT
# A copy, so that a rebuild during the run does not change what is timed.
cp "$BIN/norvane-iptc" "$work/norvane-iptc"
N="$work/norvane-iptc"
"$BIN/norvane-bench" --make-files="$work" >/dev/null
rm -f "$work/medium.jpg" "$work/large.jpg" "$work/ahead.jpg"
# The same photo with a packet: a field only XMP holds gives it one, which
# then carries every field.
cp "$work/small.jpg" "$work/small-xmp.jpg"
"$N" set --alt-text="A fjord at dusk" "$work/small-xmp.jpg" >/dev/null

# hyperfine_row NAME CMD...: ROUNDS rounds of hyperfine over the commands;
# the medians over the rounds of each command's median and of the first
# command's ratio to each other.
hyperfine_row() {
    local name="$1" round
    shift
    for ((round = 0; round < ROUNDS; ++round)); do
        (cd "$work" && hyperfine -N --warmup 10 --runs "$RUNS" --style none \
            --export-json "$work/round-$round.json" "$@" >/dev/null 2>&1) ||
            { echo "peer_ratios.sh: failed: $*" >&2; exit 1; }
    done
    rows+=("$(python3 - "$name" "$work"/round-*.json <<'PY'
import json, statistics, sys
rounds = [[r["median"] * 1000 for r in json.load(open(f))["results"]] for f in sys.argv[2:]]
times = [statistics.median(r[k] for r in rounds) for k in range(len(rounds[0]))]
ratios = [statistics.median(r[0] / r[k] for r in rounds) for k in range(1, len(rounds[0]))]
print(f"| {sys.argv[1]:<30} |" + "".join(f" {t:9.2f} |" for t in times) + "".join(f" {q:6.2f} |" for q in ratios))
PY
)")
    rm -f "$work"/round-*.json
}

hyperfine_row "show, small, no XMP" "$N show small.jpg" "iptc small.jpg" "exiv2 -pi small.jpg"
echo "show, median milliseconds of $ROUNDS rounds of $RUNS runs:"
echo
print_rows norvane iptc exiv2
echo
hyperfine_row "show, small, with XMP" "$N show small-xmp.jpg" "exiv2 -pa small-xmp.jpg"
print_rows norvane exiv2
echo

# set over many photos: a caption that differs from round to round
# (time_row's $round, expanded as each command runs), so that each run
# writes every photo.
set_rows() { # DIR LABEL SYNC
    local d="$1" i who caption='Evening${round}'
    for who in norvane exiv2; do
        mkdir -p "$d/$who"
        for ((i = 1; i <= FILES; i++)); do cp "$work/small-xmp.jpg" "$d/$who/$i.jpg"; done
    done
    SYNC_FIRST="$3" WARMUP=1 time_row "set, $FILES with XMP, $2" "$SET_RUNS" \
        "$N set --caption=$caption $d/norvane/*.jpg" \
        "exiv2 \"-Mset Iptc.Application2.Caption String $caption\" $d/exiv2/*.jpg"
    rm -rf "$d/norvane" "$d/exiv2"
}
set_rows "$work" disk 1
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    shm="$(mktemp -d /dev/shm/norvane-ratios-XXXXXX)"
    set_rows "$shm" tmpfs 0
fi
[ "$(stat -f -c %T "$work")" = tmpfs ] && echo "peer_ratios.sh: note: $work is on tmpfs" >&2
echo "set --caption, median milliseconds (norvane-iptc syncs, exiv2 does not):"
echo
print_rows norvane exiv2
echo

# The window's step, from Ctrl+Page Down to the next photo painted, in
# rounds of alternation: three copies of the sample photo, each with a
# caption and a headline of its own.
if [ -x "$BIN/norvane_next_photo" ] && [ -x "$BIN/bare_next_photo" ]; then
    mkdir "$work/window"
    for n in 1 2 3; do
        cp "$root/docs/sample.jpg" "$work/window/photo$n.jpg"
        "$N" set --caption="Photo $n" --headline="Headline $n" "$work/window/photo$n.jpg" >/dev/null
    done
    for ((round = 0; round < ROUNDS; ++round)); do
        for bin in norvane_next_photo bare_next_photo; do
            QT_QPA_PLATFORM=offscreen NORVANE_STEPS=10 "$BIN/$bin" "$work/window/photo2.jpg" 2>/dev/null |
                sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }' >>"$work/$bin"
        done
    done
    paste "$work/norvane_next_photo" "$work/bare_next_photo" | python3 -c '
import statistics, sys
pairs = [tuple(map(float, line.split())) for line in sys.stdin]
a = statistics.median(p[0] for p in pairs) / 1000
b = statistics.median(p[1] for p in pairs) / 1000
q = statistics.median(p[0] / p[1] for p in pairs)
print("The window'"'"'s next photo, median milliseconds of each round'"'"'s median step:")
print()
print("| command | window | plain dialog | /plain |")
print("|---|---:|---:|---:|")
print(f"| next photo, small | {a:.2f} | {b:.2f} | {q:.2f} |")'
fi
