#!/usr/bin/env bash
# The whole-process cost of norvane-iptc beside exiv2 and iptc (libiptcdata)
# on the photos the benchmark makes: reading one small file, one large file
# and 1,000 small files, setting a caption, and the peak memory of each.
#
#   bench/whole_process.sh [BIN_DIR]     (default build/bin)
#
# RUNS sets the timed runs per command (default 30; a third of it for the
# large file's writes). Times are medians from hyperfine, in milliseconds.
set -euo pipefail

BIN="${1:-build/bin}"
RUNS="${RUNS:-30}"
for tool in hyperfine exiv2 iptc /usr/bin/time; do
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

# median CSV-FILE N: the median time of the N-th command, in milliseconds
median() { awk -F, -v n="$2" 'NR == n + 1 { printf "%.2f", $4 * 1000 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# time ROWNAME RUNS CMD_OURS CMD_EXIV2 CMD_IPTC
rows=()
time_row() {
    local name="$1" runs="$2"
    shift 2
    hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$work/t.csv" "$@" >/dev/null 2>&1
    local ours exiv2 iptc
    ours="$(median "$work/t.csv" 1)"
    exiv2="$(median "$work/t.csv" 2)"
    iptc="$(median "$work/t.csv" 3)"
    rows+=("$(printf '| %-26s | %8s | %8s | %8s | %6s | %6s |' "$name" "$ours" "$exiv2" "$iptc" \
        "$(ratio "$ours" "$exiv2")" "$(ratio "$ours" "$iptc")")")
}

N="$BIN/norvane-iptc"
time_row "show, 1 small file" "$RUNS" "$N show --json small.jpg" "exiv2 -pi small.jpg" "iptc small.jpg"
time_row "show, 1 large file" "$RUNS" "$N show --json large.jpg" "exiv2 -pi large.jpg" "iptc large.jpg"
time_row "show, 1,000 small files" "$(((RUNS + 2) / 3))" "$N show --json $many" "exiv2 -pi $many" "iptc $many"

for f in small large; do
    for who in norvane exiv2 iptc; do cp "$f.jpg" "set-$who-$f.jpg"; done
    runs="$RUNS"
    [ "$f" = large ] && runs="$(((RUNS + 2) / 3))"
    time_row "set caption, 1 $f file" "$runs" \
        "$N set --caption=Evening set-norvane-$f.jpg" \
        "exiv2 '-Mset Iptc.Application2.Caption String Evening' set-exiv2-$f.jpg" \
        "iptc -m Caption -v Evening set-iptc-$f.jpg"
done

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
