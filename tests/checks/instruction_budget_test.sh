#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/checks/22-instruction-budget.sh, against figures it measured of the
# program (NORVANE_IPTC) itself: the same program passes, and a planted
# slower one (the program run once more before each counted run) fails,
# printing the count and the budget it is over; so does one that fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/checks/22-instruction-budget.sh"
program="$(realpath "${NORVANE_IPTC:?NORVANE_IPTC names the program}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'show 0\nset 0\n' >"$work/budget.txt"
export NORVANE_BUDGET_FILE="$work/budget.txt"
NORVANE_IPTC="$program" NORVANE_BUDGET_RESET=1 bash "$check" >/dev/null

printf '#!/bin/sh\n"%s" "$@" >/dev/null 2>&1\nexec "%s" "$@"\n' "$program" "$program" >"$work/slower"
printf '#!/bin/sh\nexit 1\n' >"$work/broken"
chmod +x "$work/slower" "$work/broken"

failed=0
expect() { # what, program, exit status, a line the output must hold (a grep pattern)
    local out status=0
    out="$(NORVANE_IPTC="$2" bash "$check" 2>&1)" || status=$?
    if [ "$status" -ne "$3" ] || ! grep -qE -- "$4" <<<"$out"; then
        echo "FAILED: $1: status $status, output:"$'\n'"$out" >&2
        failed=1
    fi
}
expect "the program measured" "$program" 0 "^22-instruction-budget: set: [0-9]+ instructions, budget [0-9]+ .*: within$"
expect "the program run twice" "$work/slower" 1 "^22-instruction-budget: show: [0-9]+ instructions, budget [0-9]+ .*: OVER$"
expect "a program that fails" "$work/broken" 1 "^22-instruction-budget: show failed"
exit $failed
