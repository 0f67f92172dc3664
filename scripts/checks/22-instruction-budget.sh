#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A cost budget that cannot be noisy: the instructions that `norvane-iptc
# show` and `set` take on docs/sample.jpg, counted by valgrind's callgrind
# (the process and any it starts), against the figures of
# scripts/instruction_budget.txt: a count more than 25% above its figure
# fails, and both are printed. Each counted run must succeed, and show must
# print what it prints outside valgrind.
#
# NORVANE_IPTC names the program to count (default BUILD_DIR/bin/norvane-iptc,
# BUILD_DIR default build); NORVANE_BUDGET_FILE another file of figures;
# NORVANE_BUDGET_RESET=1 writes the counts measured into that file instead.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

program="${NORVANE_IPTC:-${BUILD_DIR:-build}/bin/norvane-iptc}"
budget_file="${NORVANE_BUDGET_FILE:-$ROOT/scripts/instruction_budget.txt}"
slack_percent=25
if ! command -v valgrind >/dev/null; then
    skip_check "valgrind not installed: it counts the instructions"
    exit 0
fi
[ -x "$program" ] || { echo "22-instruction-budget: no program $program (build it first)" >&2; exit 1; }
program="$(realpath "$program")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp docs/sample.jpg "$work/show.jpg"
cp docs/sample.jpg "$work/set.jpg"

# count NAME ARGS...: the instructions of `program ARGS` in $work, summed
# over every process it runs; its output in $work/NAME.out.
count() {
    local name="$1" status=0
    shift
    (cd "$work" && valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=/dev/null \
        --log-file="$work/$name.%p.log" "$program" "$@" >"$work/$name.out" 2>"$work/$name.err") || status=$?
    if [ "$status" -ne 0 ]; then
        echo "22-instruction-budget: $name failed (status $status): $(cat "$work/$name.err")" >&2
        exit 1
    fi
    cat "$work/$name".*.log | awk '/ Collected : / { sum += $NF } END { print sum + 0 }'
}

declare -A counted
counted[show]="$(count show show show.jpg)"
want="$(cd "$work" && "$program" show show.jpg)"
[ "$(cat "$work/show.out")" = "$want" ] ||
    { echo "22-instruction-budget: show printed otherwise under valgrind:"$'\n'"$(cat "$work/show.out")" >&2; exit 1; }
counted[set]="$(count set set --caption=Budget set.jpg)"

if [ "${NORVANE_BUDGET_RESET:-0}" = 1 ]; then
    tmp="$(mktemp)"
    awk -v show="${counted[show]}" -v set="${counted[set]}" '
        $1 == "show" { print "show", show; next }
        $1 == "set" { print "set", set; next }
        { print }' "$budget_file" >"$tmp"
    cat "$tmp" >"$budget_file"
    rm -f "$tmp"
    echo "22-instruction-budget: wrote show ${counted[show]}, set ${counted[set]} into $budget_file"
    exit 0
fi

failed=0
for name in show set; do
    figure="$(awk -v n="$name" '$1 == n { print $2 }' "$budget_file")"
    [ -n "$figure" ] || { echo "22-instruction-budget: $budget_file has no figure for $name" >&2; exit 1; }
    limit=$((figure + figure * slack_percent / 100))
    verdict="within"
    if [ "${counted[$name]}" -gt "$limit" ]; then
        verdict="OVER"
        failed=1
    fi
    printf '22-instruction-budget: %s: %s instructions, budget %s (%s + %s%%): %s\n' \
        "$name" "${counted[$name]}" "$limit" "$figure" "$slack_percent" "$verdict"
done
if [ "$failed" -ne 0 ]; then
    echo "22-instruction-budget: over budget: find what costs more (valgrind --tool=callgrind; callgrind_annotate)," >&2
    echo "or, where the cost is right, write the new figures (scripts/instruction_budget.txt says how)" >&2
fi
exit $failed
