# SPDX-License-Identifier: MIT
# Sourced by the whole-process benchmarks: paired timing of commands that
# do the same job, and the peak memory of one run.
#
# The commands of a row run in turn, round after round (the order rotating),
# so that the machine's drift touches each alike; each ratio is the median
# of the per-round ratios of the first command to another. Times are bash's
# own clock around each run, in milliseconds.

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) exit; m = int((NR + 1) / 2); if (NR % 2) print v[m]; else print (v[m] + v[m + 1]) / 2 }'; }
now_us() { local t="${EPOCHREALTIME/./}"; echo "${t#0}"; }

rows=()
# time_row NAME RUNS CMD_FIRST CMD_OTHER...  (each command one string)
# Appends "| NAME | ms of each | first / each other |" to rows.
# WARMUP rounds (default 3) run first, untimed. With SYNC_FIRST=1 the page
# cache is flushed before each run (untimed): the rivals do not sync their
# writes, and on ext4 the next fsync would otherwise write their data too.
time_row() {
    local name="$1" runs="$2"
    shift 2
    local cmds=("$@") n=$# round k i t0 t1 warmup="${WARMUP:-3}"
    local -a times=()
    for ((round = -warmup; round < runs; ++round)); do
        for ((i = 0; i < n; ++i)); do
            k=$(((i + round + warmup) % n))
            [ "${SYNC_FIRST:-0}" = 1 ] && sync
            t0="$(now_us)"
            eval "${cmds[k]}" >/dev/null 2>&1 || { echo "benchmark: failed: ${cmds[k]}" >&2; exit 1; }
            t1="$(now_us)"
            ((round >= 0)) && times[round * n + k]=$((t1 - t0))
        done
    done
    local row
    row="$(printf '| %-30s |' "$name")"
    for ((k = 0; k < n; ++k)); do
        row+="$(printf ' %9.2f |' "$(for ((round = 0; round < runs; ++round)); do
            echo "${times[round * n + k]}"
        done | median | awk '{ print $1 / 1000 }')")"
    done
    for ((k = 1; k < n; ++k)); do
        row+="$(printf ' %6.2f |' "$(for ((round = 0; round < runs; ++round)); do
            awk -v a="${times[round * n]}" -v b="${times[round * n + k]}" 'BEGIN { print a / b }'
        done | median)")"
    done
    rows+=("$row")
}

# print_rows COLUMN...  (the commands' names): the table of time_row's rows.
print_rows() {
    local head sep c
    head="$(printf '| %-30s |' "command")"
    sep="|--------------------------------|"
    for c in "$@"; do
        head+="$(printf ' %9s |' "$c")"
        sep+="-----------:|"
    done
    for c in "${@:2}"; do
        head+="$(printf ' %6s |' "/$c")"
        sep+="-------:|"
    done
    echo "$head"
    echo "$sep"
    printf '%s\n' "${rows[@]}"
    rows=()
}

# Peak memory (maximum resident set) of one run, in MiB.
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }
