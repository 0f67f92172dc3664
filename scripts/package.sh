#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of Norvane with debhelper (dpkg-buildpackage),
# puts it in build-deb/ (or in the directory given as the first argument) as
# norvane_VERSION_ARCH.deb, and prints its path.
#
# dpkg-buildpackage works in the source tree and writes its results next to
# it, so it runs on a copy of the tree inside that directory: the checkout
# stays clean. The copy's build tree (DIR/src/norvane/obj-*) holds the
# programs exactly as packaged.
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

install_packages scripts/packages/build.txt scripts/packages/package.txt

dir="${1:-build-deb}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
src="$dir/src/norvane"
rm -rf "$dir/src"
mkdir -p "$src"
# The files of the checkout, edits not yet committed included, never the
# build directories.
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
        tar --null -T - -cf -) | tar -C "$src" -xf -
else
    tar -C "$ROOT" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$src" -xf -
fi

log="$dir/dpkg-buildpackage.log"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$JOBS ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -b -us -uc >"$log" 2>&1) || {
    tail -n 40 "$log" >&2
    echo "package.sh: dpkg-buildpackage failed; the whole log is $log" >&2
    exit 1
}
rm -f "$dir"/norvane_*.deb "$dir"/norvane-dbgsym_*.deb
cp "$dir"/src/norvane_*.deb "$dir"/
ls "$dir"/norvane_*.deb
