#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/called_programs.py finds a planted call of a program that no list
# installs (cmake, against a list of coreutils alone) and of one installed
# by hand (on PATH, from no package), and passes the call of cmake when the
# project's lists are given; a program named in a comment is no call.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cmake" "$work/handmade" "$work/lists" "$work/bin"
echo coreutils >"$work/lists/base.txt"
printf '#!/bin/sh\n' >"$work/bin/handmade-tool"
chmod +x "$work/bin/handmade-tool"
printf 'int main() { return std::system("cmake --version >/dev/null"); }\n' >"$work/cmake/planted_test.cpp"
printf '#!/usr/bin/env bash\n# handmade-tool and cmake in a comment are no call\nls | wc -l\n' >"$work/cmake/quiet.sh"
printf 'int main() { return std::system("handmade-tool x"); }\n' >"$work/handmade/planted_test.cpp"

failed=0
expect() { # what, exit status, the whole output (a grep pattern; empty: none), lists, sources
    local out status=0
    out="$(PATH="$work/bin:$PATH" python3 "$root/scripts/called_programs.py" --lists "$4" "$5")" || status=$?
    if [ "$status" -ne "$2" ] || { [ -n "$3" ] && ! grep -qx -- "$3" <<<"$out"; } || { [ -z "$3" ] && [ -n "$out" ]; }; then
        echo "FAILED: $1: status $status, output:"$'\n'"$out" >&2
        failed=1
    fi
}
expect "cmake, from no listed package" 1 ".*/planted_test.cpp:1: calls cmake: .* comes from cmake, which no list .*" \
    "$work/lists" "$work/cmake"
expect "cmake, with the project's lists" 0 "" "$root/scripts/packages" "$work/cmake"
expect "a program installed by hand" 1 ".*/planted_test.cpp:1: calls handmade-tool: found only at $work/bin/handmade-tool, .*" \
    "$root/scripts/packages" "$work/handmade"
exit $failed
