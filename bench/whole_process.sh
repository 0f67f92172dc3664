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

# The commands of a row run in turn, round after round (the order rotating),
# so that the machine's drift touches each alike; each ratio is the median
# of the per-round ratios. Times are bash's own clock around each run.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) exit; m = int((NR + 1) / 2); if (NR % 2) print v[m]; else print (v[m] + v[m + 1]) / 2 }'; }
now_us() { local t="${EPOCHREALTIME/./}"; echo "${t#0}"; }

rows=()
# time_row NAME RUNS CMD_OURS CMD_EXIV2 CMD_IPTC  (each command one string)
# With SYNC_FIRST=1 the page cache is flushed before each run (untimed):
# the rivals do not sync their writes, and on ext4 the next fsync would
# otherwise write their data too.
time_row() {
    local name="$1" runs="$2"
    shift 2
    local cmds=("$@") n=$# round k i t0 t1
    local -a times=()
    for ((round = -3; round < runs; ++round)); do # three rounds of warm-up
        for ((i = 0; i < n; ++i)); do
            k=$(((i + round + 3) % n))
            [ "${SYNC_FIRST:-0}" = 1 ] && sync
            t0="$(now_us)"
            eval "${cmds[k]}" >/dev/null 2>&1 || { echo "whole_process.sh: failed: ${cmds[k]}" >&2; exit 1; }
            t1="$(now_us)"
            ((round >= 0)) && times[round * n + k]=$((t1 - t0))
        done
    done
    local med=() ratio=()
    for ((k = 0; k < n; ++k)); do
        med[k]="$(for ((round = 0; round < runs; ++round)); do echo "${times[round * n + k]}"; done | median)"
    done
    for ((k = 1; k < n; ++k)); do
        ratio[k]="$(for ((round = 0; round < runs; ++round)); do
            awk -v a="${times[round * n]}" -v b="${times[round * n + k]}" 'BEGIN { print a / b }'
        done | median)"
    done
    rows+=("$(printf '| %-26s | %8.2f | %8.2f | %8.2f | %6.2f | %6.2f |' "$name" \
        "$(awk -v v="${med[0]}" 'BEGIN { print v / 1000 }')" "$(awk -v v="${med[1]}" 'BEGIN { print v / 1000 }')" \
        "$(awk -v v="${med[2]}" 'BEGIN { print v / 1000 }')" "${ratio[1]}" "${ratio[2]}")")
}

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
printf '| %-26s | %8s | %8s | %8s | %6s | %6s |\n' "command" "norvane" "exiv2" "iptc" "/exiv2" "/iptc"
printf '|%s|%s|%s|%s|%s|%s|\n' "----------------------------" "----------" "----------" "----------" \
    "--------" "--------"
printf '%s\n' "${rows[@]}"

# Peak memory (maximum resident set) of one run, in MiB.
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }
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
