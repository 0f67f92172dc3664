#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where the start-up of a dynamically linked norvane-iptc goes: one `show`
# of a small photo by each norvane-iptc given, beside a C program and a C++
# program that do nothing (built with the package's flags), as whole
# processes with hyperfine (median and minimum in milliseconds).
#
#   bench/startup.sh NORVANE_IPTC...    e.g. /usr/bin/norvane-iptc build/bin/norvane-iptc
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: $0 NORVANE_IPTC..." >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "startup.sh: hyperfine is missing" >&2; exit 1; }
root="$(cd "$(dirname "$0")/.." && pwd)"
programs=()
for p in "$@"; do programs+=("$(realpath "$p")"); done

work="$(mktemp -d "${TMPDIR:-/tmp}/norvane-startup-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/docs/sample.jpg" small.jpg
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
printf 'int main(void) { return 0; }\n' >nothing.c
printf '#include <string>\nint main(int argc, char** argv) { return std::string(argv[0]).size() == 0; }\n' >nothing.cpp
gcc $CFLAGS $CPPFLAGS $LDFLAGS nothing.c -o nothing-c
g++ $CXXFLAGS $CPPFLAGS $LDFLAGS nothing.cpp -o nothing-c++

commands=(./nothing-c ./nothing-c++)
for p in "${programs[@]}"; do commands+=("$p show --json small.jpg"); done
hyperfine -N --warmup 20 --runs "${RUNS:-500}" --style none --export-json times.json "${commands[@]}" 2>/dev/null
python3 - times.json "$work/" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
print("| command | median ms | min ms |")
print("|---|---:|---:|")
for r in results:
    print(f"| `{r['command'].replace(sys.argv[2], '')}` | {r['median'] * 1000:.2f} | {r['min'] * 1000:.2f} |")
PY
