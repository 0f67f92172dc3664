#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole-process cost of norvane-iptc beside exiv2 and iptc (libiptcdata)
# on the photos the benchmark makes: reading one small file, one large file
# and 1,000 small files, setting a caption, and the peak memory of each.
#
#   bench/whole_process.sh [BIN_DIR]     (default build/bin)
#
# NORVANE_IPTC names another norvane-iptc to time, for example the installed
# package's: NORVANE_IPTC=/usr/bin/norvane-iptc bench/whole_process.sh
#
# RUNS sets the timed rounds (default 40; a quarter of it for the large
# file's writes and the 1,000 files). Times are medians, in milliseconds.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/paired_timing.sh"

BIN="${1:-build/bin}"
RUNS="${RUNS:-40}"
for tool in exiv2 iptc /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "whole_process.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$BIN/norvane-iptc" ] && [ -x "$BIN/norvane-bench" ] ||
    { echo "whole_process.sh: build $BIN/norvane-iptc and $BIN/norvane-bench first" >&2; exit 1; }
BIN="$(cd "$BIN" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/norvane-whole-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$BIN/norvane-bench" --make-files="$work" >/dev/null
mkdir many
for i in $(seq -w 1 1000); do
    cp small.jpg "many/$i.jpg"
done
many="$(printf 'many/%s.jpg ' $(seq -w 1 1000))"

N="${NORVANE_IPTC:-$BIN/norvane-iptc}"
time_row "show, 1 small file" "$RUNS" "$N show --json small.jpg" "exiv2 -pi small.jpg" "iptc small.jpg"
time_row "show, 1 large file" "$RUNS" "$N show --json large.jpg" "exiv2 -pi large.jpg" "iptc large.jpg"
time_row "show, 1,000 small files" "$(((RUNS + 3) / 4))" "$N show --json $many" "exiv2 -pi $many" "iptc $many"
# A script that starts the tool once per photo pays its start-up each time.
each() { echo "for f in many/*.jpg; do $1 \"\$f\"; done"; }
time_row "show, 1,000 runs of 1 file" "$(((RUNS + 7) / 8))" "$(each "$N show --json")" "$(each "exiv2 -pi")" \
    "$(each iptc)"

for f in small large; do
    for who in norvane exiv2 iptc; do cp "$f.jpg" "set-$who-$f.jpg"; done
    runs="$RUNS"
    [ "$f" = large ] && runs="$(((RUNS + 3) / 4))"
    SYNC_FIRST=1 time_row "set caption, 1 $f file" "$runs" \
        "$N set --caption=Evening set-norvane-$f.jpg" \
        "exiv2 '-Mset Iptc.Application2.Caption String Evening' set-exiv2-$f.jpg" \
        "iptc -m Caption -v Evening set-iptc-$f.jpg"
done

# The same writes on a memory filesystem, where a sync costs nothing: the
# work of each tool alone (ours syncs, the others do not).
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    shm="$(mktemp -d /dev/shm/norvane-whole-XXXXXX)"
    trap 'rm -rf "$work" "$shm"' EXIT
    for f in small large; do
        for who in norvane exiv2 iptc; do cp "$f.jpg" "$shm/set-$who-$f.jpg"; done
        runs="$RUNS"
        [ "$f" = large ] && runs="$(((RUNS + 3) / 4))"
        time_row "set caption, $f, tmpfs" "$runs" \
            "$N set --caption=Evening $shm/set-norvane-$f.jpg" \
            "exiv2 '-Mset Iptc.Application2.Caption String Evening' $shm/set-exiv2-$f.jpg" \
            "iptc -m Caption -v Evening $shm/set-iptc-$f.jpg"
    done
fi

echo "Whole processes, median milliseconds (norvane-iptc / exiv2 / iptc):"
echo
print_rows norvane exiv2 iptc

size_mib="$(awk -v b="$(stat -c %s large.jpg)" 'BEGIN { printf "%.1f", b / 1048576 }')"
echo
echo "Peak memory on the large file ($size_mib MiB), MiB:"
echo
printf '| %-26s | %8s | %8s | %8s |\n' "command" "norvane" "exiv2" "iptc"
printf '|%s|%s|%s|%s|\n' "----------------------------" "----------" "----------" "----------"
printf '| %-26s | %8s | %8s | %8s |\n' "show" "$(peak "$N" show --json large.jpg)" \
    "$(peak exiv2 -pi large.jpg)" "$(peak iptc large.jpg)"
printf '| %-26s | %8s | %8s | %8s |\n' "set caption" "$(peak "$N" set --caption=Morning set-norvane-large.jpg)" \
    "$(peak exiv2 '-Mset Iptc.Application2.Caption String Morning' set-exiv2-large.jpg)" \
    "$(peak iptc -m Caption -v Morning set-iptc-large.jpg)"
