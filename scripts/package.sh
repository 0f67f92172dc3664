#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of Norvane with debhelper (dpkg-buildpackage),
# puts its packages in build-deb/ (or in the directory given as the first
# argument): norvane_VERSION_ARCH.deb (the programs), libnorvane1,
# libnorvane-dev, python3-norvane and their -dbgsym packages; prints the
# path of norvane's last.
#
# dpkg-buildpackage works in the source tree and writes its results next to
# it, so it runs on a copy of the checkout (edits not yet committed included,
# never the build directories) in DIR/src/norvane: the checkout stays clean,
# and DIR/src/norvane/obj-*/ holds the programs exactly as packaged. When the
# copy is what the last package was built from, that package stands.
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

install_packages scripts/packages/build.txt scripts/packages/package.txt

dir="${1:-build-deb}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
src="$dir/src/norvane"

checkout() { # tar options...: the checkout's files as a tar stream
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard |
            xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
            tar --null -T - "$@" -cf -
    else
        tar --exclude='./build*' --exclude=./.git "$@" -cf - .
    fi
}
# The stamp of the checkout: its names, modes and contents.
stamp="$(checkout --sort=name --mtime=@0 --owner=0 --group=0 | sha256sum)"
stamp="${stamp%% *}"
debs=("$dir"/norvane_*.deb)
if [ -f "${debs[0]}" ] && [ "$(cat "$dir/source.sha256" 2>/dev/null)" = "$stamp" ]; then
    ls "$dir"/norvane_*.deb
    exit 0
fi

rm -rf "$dir/src" "$dir/source.sha256" "$dir"/*.deb
mkdir -p "$src"
checkout | tar -C "$src" -xf -
log="$dir/dpkg-buildpackage.log"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$JOBS ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -b -us -uc >"$log" 2>&1) || {
    tail -n 40 "$log" >&2
    echo "package.sh: dpkg-buildpackage failed; the whole log is $log" >&2
    exit 1
}
cp "$dir"/src/*.deb "$dir"/
echo "$stamp" >"$dir/source.sha256"
ls "$dir"/norvane_*.deb
