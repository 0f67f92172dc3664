#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as Debian's own tools judge it: lintian finds no error
# and no warning (every tag it has, pedantic ones too, is printed), both
# programs pass every hardening-check and are stripped, their debugging
# symbols are in the -dbgsym package, and the package holds exactly the
# files that the build installs, plus the copyright file and changelog.
# Builds the package (scripts/package.sh) into build-deb, or
# $NORVANE_DEB_BUILD, where CI's install check finds it again.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

install_packages scripts/packages/package.txt
build="$ROOT/${NORVANE_DEB_BUILD:-build-deb}"
deb="$(bash scripts/package.sh "$build" | tail -n 1)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
    echo "45-package: $*" >&2
    failed=1
}

changes="$(echo "$build"/src/norvane_*.changes)"
lintian --pedantic --display-info --tag-display-limit 0 "$changes" 2>&1 |
    grep -v '^running with root privileges is not recommended!$' >"$work/lintian.txt" || true
cat "$work/lintian.txt"
! grep -qE '^[EW]: ' "$work/lintian.txt" || fail "lintian reports errors or warnings (above)"
grep -q '^[EW]: ' "$work/lintian.txt" || echo "lintian: no error, no warning"

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -c "$build"/src/norvane-dbgsym_*.deb >"$work/dbgsym.txt"
# Control-flow protection marks a program only when every object linked into
# it carries the mark, C start-up files included; a toolchain whose start-up
# files do not (Debian 12's glibc) cannot give it to any program, and the
# check is waived there alone.
waive=()
scrt1="$(cc -print-file-name=Scrt1.o)"
if [ "$(dpkg-architecture -qDEB_HOST_ARCH_CPU)" = amd64 ] && ! readelf -n "$scrt1" | grep -q 'x86 feature: IBT, SHSTK'; then
    waive=(--nocfprotection)
    echo "hardening-check: control flow integrity waived, $scrt1 has no IBT and SHSTK mark"
fi
for program in "$work"/root/usr/bin/*; do
    report="$(hardening-check "${waive[@]}" "$program")" || fail "hardening-check ${program##*/}:"$'\n'"$report"
    echo "$report" | sed "s|$work/root||"
    file "$program" | grep -q ', stripped$' || fail "${program##*/} is not stripped"
    id="$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')"
    grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" "$work/dbgsym.txt" ||
        fail "norvane-dbgsym has no debugging symbols for ${program##*/}"
done

# The package's files are the build's.
obj="$(echo "$build"/src/norvane/obj-*)"
cmake --install "$obj" --prefix "$work/stage/usr" >/dev/null
(cd "$work/stage" && find . -type f | sort) >"$work/installed.txt"
(cd "$work/root" && find . -type f -not -path './usr/share/doc/norvane/*' | sort) >"$work/packaged.txt"
diff -u "$work/installed.txt" "$work/packaged.txt" >"$work/files.diff" || {
    cat "$work/files.diff" >&2
    fail "the package's files are not the ones the build installs"
}
for file in usr/share/doc/norvane/copyright usr/share/doc/norvane/changelog.gz; do
    [ -s "$work/root/$file" ] || fail "the package has no /$file"
done
while read -r file; do
    case "$file" in ./usr/bin/*) continue ;; esac # stripped in the package
    cmp -s "$work/stage/$file" "$work/root/$file" || fail "${file#.} differs from the build's"
done <"$work/installed.txt"

[ $failed -eq 0 ] && echo "package: ok"
exit $failed
