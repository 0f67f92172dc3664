# SPDX-License-Identifier: MIT
# Shared by the set-up scripts: installs the Debian packages listed in the
# given files when any of them is missing.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

install_packages() {
    local missing=()
    local pkg
    for list in "$@"; do
        [ -f "$list" ] || continue
        while read -r pkg; do
            [ -n "$pkg" ] && [ "${pkg#\#}" = "$pkg" ] || continue
            dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
        done <"$list"
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The skips CI allows, one place: tests/ci-skips.txt ("NAME why", NAME a
# CTest name or a check's file name, shell patterns allowed).
ci_allows_skip() { # name
    local pattern why
    while read -r pattern why; do
        [ -n "$pattern" ] && [ "${pattern#\#}" = "$pattern" ] || continue
        # shellcheck disable=SC2053 # the pattern is a glob on purpose
        [[ "$1" == $pattern ]] && return 0
    done <"$ROOT/tests/ci-skips.txt"
    return 1
}

# A check that cannot run here says which tool or build it lacks and why;
# scripts/test.sh counts it (through $NORVANE_SKIP_LOG), and under CI=true
# the check fails unless tests/ci-skips.txt allows it. The caller exits 0
# after it.
skip_check() { # reason
    local name
    name="$(basename "$0" .sh)"
    echo "$name: skipped: $1"
    [ -z "${NORVANE_SKIP_LOG:-}" ] || printf '%s\t%s\n' "$name" "$1" >>"$NORVANE_SKIP_LOG"
    if [ "${CI:-}" = "true" ] && ! ci_allows_skip "$name"; then
        echo "$name: a skip fails under CI=true (tests/ci-skips.txt does not allow it)" >&2
        exit 1
    fi
}
