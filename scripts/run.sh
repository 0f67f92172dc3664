#!/usr/bin/env bash
# Builds Norvane and shows the caption data of the sample photo.
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

install_packages scripts/packages/build.txt
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
exec build/bin/norvane-iptc show docs/sample.jpg
