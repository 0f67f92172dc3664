#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `norvane-iptc set` over many small photos at once beside exiv2 -M and
# exiftool -overwrite_original, on the disk and on a memory filesystem, and
# the single-file figures beside them.
#
#   bench/cli_batch.sh [BIN_DIR]     (default build/bin)
#
# RUNS sets the timed rounds (default 5 for 1,000 files, four times as many
# for one file); FILES the number of photos (default 1,000). DISK_DIR is
# where the disk's photos go (default TMPDIR or /tmp, which must not be a
# memory filesystem for the disk rows to mean anything). Times are medians
# of bash's own clock around each run, in milliseconds.
set -euo pipefail

BIN="${1:-build/bin}"
RUNS="${RUNS:-5}"
FILES="${FILES:-1000}"
for tool in exiv2 exiftool; do
    command -v "$tool" >/dev/null || { echo "cli_batch.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$BIN/norvane-iptc" ] && [ -x "$BIN/norvane-bench" ] ||
    { echo "cli_batch.sh: build $BIN/norvane-iptc and $BIN/norvane-bench first" >&2; exit 1; }
BIN="$(cd "$BIN" && pwd)"

disk="$(mktemp -d "${DISK_DIR:-${TMPDIR:-/tmp}}/norvane-batch-XXXXXX")"
shm=""
trap 'rm -rf "$disk" ${shm:+"$shm"}' EXIT
# A copy, so that a rebuild during the run does not change what is timed.
cp "$BIN/norvane-iptc" "$disk/norvane-iptc"
N="$disk/norvane-iptc"
"$BIN/norvane-bench" --make-files="$disk" >/dev/null
[ "$(stat -f -c %T "$disk")" = tmpfs ] && echo "cli_batch.sh: note: $disk is on tmpfs" >&2

median() { sort -n | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); if (NR % 2) print v[m]; else print (v[m] + v[m + 1]) / 2 }'; }
now_us() { local t="${EPOCHREALTIME/./}"; echo "${t#0}"; }

# make_set DIR: FILES copies of the small photo for each tool, in DIR/<tool>/.
make_set() {
    local who i
    for who in norvane exiv2 exiftool; do
        mkdir -p "$1/$who"
        for ((i = 1; i <= FILES; i++)); do cp "$disk/small.jpg" "$1/$who/$i.jpg"; done
        cp "$disk/small.jpg" "$1/$who-one.jpg"
    done
}

rows=()
# time_row NAME RUNS CMD_OURS CMD_EXIV2 CMD_EXIFTOOL: the three in turn, the
# order rotating, after one warm-up round. Before each run the page cache
# is written out (untimed): the rivals do not sync, and the next sync would
# otherwise pay for their writes.
time_row() {
    local name="$1" runs="$2"
    shift 2
    local cmds=("$@") n=$# round k i t0 t1 med=()
    local -a times=()
    for ((round = -1; round < runs; ++round)); do
        for ((i = 0; i < n; ++i)); do
            k=$(((i + round + 1) % n))
            sync
            t0="$(now_us)"
            eval "${cmds[k]}" >/dev/null 2>&1 || { echo "cli_batch.sh: failed: ${cmds[k]}" >&2; exit 1; }
            t1="$(now_us)"
            ((round >= 0)) && times[round * n + k]=$((t1 - t0))
        done
    done
    for ((k = 0; k < n; ++k)); do
        med[k]="$(for ((round = 0; round < runs; ++round)); do echo "${times[round * n + k]}"; done | median)"
    done
    rows+=("$(printf '| %-30s | %9.1f | %9.1f | %9.1f | %6.2f | %6.2f |' "$name" \
        "$(awk -v v="${med[0]}" 'BEGIN { print v / 1000 }')" "$(awk -v v="${med[1]}" 'BEGIN { print v / 1000 }')" \
        "$(awk -v v="${med[2]}" 'BEGIN { print v / 1000 }')" \
        "$(awk -v a="${med[1]}" -v b="${med[0]}" 'BEGIN { print a / b }')" \
        "$(awk -v a="${med[2]}" -v b="${med[0]}" 'BEGIN { print a / b }')")")
}

rows_for() { # DIR LABEL
    # The caption differs from round to round (time_row's $round, expanded
    # as each command runs): a set that would change nothing writes nothing.
    local d="$1" label="$2" caption='Evening${round}'

    make_set "$d"
    time_row "set caption, $FILES files, $label" "$RUNS" \
        "$N set --caption=$caption $d/norvane/*.jpg" \
        "exiv2 \"-Mset Iptc.Application2.Caption String $caption\" $d/exiv2/*.jpg" \
        "exiftool -q -overwrite_original -Caption-Abstract=$caption $d/exiftool/*.jpg"
    time_row "set caption, 1 file, $label" "$((RUNS * 4))" \
        "$N set --caption=$caption $d/norvane-one.jpg" \
        "exiv2 \"-Mset Iptc.Application2.Caption String $caption\" $d/exiv2-one.jpg" \
        "exiftool -q -overwrite_original -Caption-Abstract=$caption $d/exiftool-one.jpg"
}

rows_for "$disk" "disk"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    shm="$(mktemp -d /dev/shm/norvane-batch-XXXXXX)"
    rows_for "$shm" "tmpfs"
fi

echo "set over many photos, median milliseconds (norvane-iptc / exiv2 -M / exiftool -overwrite_original);"
echo "norvane-iptc syncs every photo it writes, the others do not:"
echo
printf '| %-30s | %9s | %9s | %9s | %6s | %6s |\n' "command" "norvane" "exiv2" "exiftool" "exiv2/" "eft/"
printf '|%s|%s|%s|%s|%s|%s|\n' "--------------------------------" "-----------" "-----------" "-----------" \
    "--------" "--------"
printf '%s\n' "${rows[@]}"
