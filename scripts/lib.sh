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
