#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves that meet, counted on the disk: threads of one process adding
# keywords to one photo through libnorvane, two batches of one process over
# the same photos in opposite orders, and two norvane-iptc runs doing the
# same from two processes. Each row: what was reported beside what the
# photos hold; a save lost, or one reported failed, fails the script.
#
#   bench/concurrent_saves.sh [BIN_DIR]     (default build/bin)
#
# RUNS rounds of each (default 4); THREADS x ADDS (default 8 x 300); PHOTOS
# for the batches (default 1,000). DISK_DIR is where the photos go (default
# TMPDIR or /tmp).
set -euo pipefail

BIN="${1:-build/bin}"
RUNS="${RUNS:-4}"
THREADS="${THREADS:-8}"
ADDS="${ADDS:-300}"
PHOTOS="${PHOTOS:-1000}"
[ -x "$BIN/norvane-iptc" ] && [ -x "$BIN/norvane-concurrent-saves" ] ||
    { echo "concurrent_saves.sh: build $BIN/norvane-iptc and $BIN/norvane-concurrent-saves first" >&2; exit 1; }
BIN="$(cd "$BIN" && pwd)"
work="$(mktemp -d "${DISK_DIR:-${TMPDIR:-/tmp}}/norvane-meet-XXXXXX")"
trap 'rm -rf "$work"' EXIT
status=0
fixture="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/exif_iptc.jpg"

for ((run = 1; run <= RUNS; run++)); do
    rm -rf "$work"/* && mkdir -p "$work/t"
    echo "threads, run $run: $("$BIN/norvane-concurrent-saves" threads "$THREADS" "$ADDS" "$work/t")" || status=1
done
for ((run = 1; run <= RUNS; run++)); do
    rm -rf "$work"/* && mkdir -p "$work/b"
    echo "batches of one process, run $run: $("$BIN/norvane-concurrent-saves" opposite "$PHOTOS" "$work/b")" ||
        status=1
done
for ((run = 1; run <= RUNS; run++)); do
    rm -rf "$work"/* && mkdir -p "$work/p" "$work/up" "$work/down"
    up=() down=()
    for ((i = 0; i < PHOTOS; i++)); do
        cp "$fixture" "$work/p/$i.jpg"
        up+=("$work/p/$i.jpg")
        down=("$work/p/$i.jpg" "${down[@]}")
    done
    start=$(date +%s%N)
    "$BIN/norvane-iptc" set -q --add-keyword up "${up[@]}" 2>"$work/up/err" & a=$!
    "$BIN/norvane-iptc" set -q --add-keyword down "${down[@]}" 2>"$work/down/err" & b=$!
    ra=0 rb=0
    wait $a || ra=$?
    wait $b || rb=$?
    took=$(awk -v ns=$(($(date +%s%N) - start)) 'BEGIN { print ns / 1e9 }')
    failed=$(cat "$work/up/err" "$work/down/err" | grep -c . || true)
    lacking=$("$BIN/norvane-iptc" show --field keywords "${up[@]}" |
        awk -F'\t' '{ n = split($2, k, ", "); u = d = 0
                       for (i = 1; i <= n; i++) { u += k[i] == "up"; d += k[i] == "down" }
                       if (u != 1 || d != 1) bad++ } END { print bad + 0 }')
    printf 'batches of two processes, run %d: photos=%d exits=%d,%d failed-lines=%d lacking-an-edit=%d seconds=%.2f\n' \
        "$run" "$PHOTOS" "$ra" "$rb" "$failed" "$lacking" "$took"
    [ "$ra$rb$failed$lacking" = "0000" ] || status=1
done
exit $status
