#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the interface of a release of libnorvane.so.1 to
# dist/abi/libnorvane.so.1.abi.xz, which the package check compares every
# later build with (abidiff). Run at a release only, on the library as built
# with debugging information:
#
#   scripts/abi-baseline.sh [BUILD_DIR]     (default build)
source "$(dirname "$0")/lib.sh"
cd "$ROOT"
install_packages scripts/packages/package.txt
library="${1:-build}/lib/libnorvane.so.1"
[ -f "$library" ] || { echo "abi-baseline: no $library" >&2; exit 1; }
mkdir -p dist/abi
# No paths or lines of this machine: the types as the library uses them.
abidw --no-corpus-path --no-show-locs "$library" |
    xz -9 >dist/abi/libnorvane.so.1.abi.xz
echo "dist/abi/libnorvane.so.1.abi.xz"
