#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The icon group in res/ is the drawing in res/icon/draw_icon.py, written
# out: redrawing it gives the same bytes, so the window's icon and the
# desktop icons made from the same drawing cannot drift apart.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

if ! command -v python3 >/dev/null; then
    skip_check "python3 not installed: it redraws the icon to compare"
    exit 0
fi
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
python3 res/icon/draw_icon.py --ico "$out"
cmp -s "$out" res/icon/norvane.ico || {
    echo "31-icon-source: res/icon/norvane.ico is not what res/icon/draw_icon.py draws; run" >&2
    echo "    python3 res/icon/draw_icon.py --ico res/icon/norvane.ico" >&2
    exit 1
}
echo "icon source: res/icon/norvane.ico matches its drawing"
