#!/usr/bin/env bash
# Builds the Debian package of Norvane, build-deb/norvane_VERSION_ARCH.deb
# (or in the build directory given as the first argument), and prints its path.
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

install_packages scripts/packages/build.txt scripts/packages/package.txt

dir="${1:-build-deb}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNORVANE_BUILD_TESTS=OFF -DNORVANE_BUILD_BENCH=OFF -DNORVANE_BUILD_FUZZ=OFF >/dev/null
cmake --build "$dir" -j "$JOBS" >/dev/null
rm -f "$dir"/norvane_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/norvane_*.deb
