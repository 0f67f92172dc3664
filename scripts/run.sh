#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Norvane and opens its window. Without a display (no X11 or
# Wayland session, e.g. over plain ssh) it says so and shows the sample
# photo's caption data with the command-line companion instead.
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

install_packages scripts/packages/build.txt scripts/packages/ui.txt
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/norvane
fi
cat >&2 <<'NOTE'
No display here, so the window cannot open. Either run it on a virtual one:
    xvfb-run build/bin/norvane
or use the command line (shown below for the sample photo):
    build/bin/norvane-iptc show docs/sample.jpg
NOTE
exec build/bin/norvane-iptc show docs/sample.jpg
