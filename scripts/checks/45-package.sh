#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as Debian's own tools judge them: lintian finds no
# error and no warning (every tag it has, pedantic ones too, is printed),
# both programs, the library and the Python extension pass every
# hardening-check and are stripped, their debugging symbols are in the
# -dbgsym packages, and the packages (norvane, libnorvane1, libnorvane-dev,
# python3-norvane) hold together exactly the files that the build installs,
# plus each one's copyright file and changelog; the library's interface is
# its first release's (abidiff), additions aside. Then a small program is
# built against the packaged library, through its pkg-config file and
# through its CMake package, and run, and the packaged Python module is
# imported and used.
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

packages=(norvane libnorvane1 libnorvane-dev python3-norvane)
for package in "${packages[@]}"; do
    dpkg-deb -x "$(echo "$build"/src/${package}_*.deb)" "$work/root"
done
for dbgsym in "$build"/src/*-dbgsym_*.deb; do
    dpkg-deb -c "$dbgsym"
done >"$work/dbgsym.txt"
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
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
for program in "$work"/root/usr/bin/* "$work"/root/usr/lib/"$multiarch"/libnorvane.so.*.*.* \
    "$work"/root/usr/lib/python3/dist-packages/norvane/_norvane*.so; do
    [ -f "$program" ] && [ ! -L "$program" ] || fail "no ${program#"$work"/root}"
    checks=("${waive[@]}")
    # The Python extension is compiled with _FORTIFY_SOURCE like the rest
    # (checked in the build's log below), but its only copies are inside
    # the C++ library's containers, whose sizes the compiler cannot know, so
    # no call has a checked form: hardening-check cannot tell that apart.
    case "$program" in */_norvane*.so) checks+=(--nofortify) ;; esac
    report="$(hardening-check "${checks[@]}" "$program")" || fail "hardening-check ${program##*/}:"$'\n'"$report"
    echo "$report" | sed "s|$work/root||"
    file "$program" | grep -q ', stripped$' || fail "${program##*/} is not stripped"
    id="$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')"
    grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" "$work/dbgsym.txt" ||
        fail "norvane-dbgsym has no debugging symbols for ${program##*/}"
done

grep -E '/module\.cpp\.o -c ' "$build/dpkg-buildpackage.log" | grep -q -- '-D_FORTIFY_SOURCE=' ||
    fail "the Python extension was not compiled with _FORTIFY_SOURCE"

# The packages' files are the build's.
obj="$(echo "$build"/src/norvane/obj-*)"
cmake --install "$obj" --prefix "$work/stage/usr" >/dev/null
(cd "$work/root" && find . \( -type f -o -type l \) -not -path './usr/share/doc/*' | sort) >"$work/packaged.txt"
(cd "$work/stage" && find . \( -type f -o -type l \) | sort) >"$work/installed.txt"
diff -u "$work/installed.txt" "$work/packaged.txt" >"$work/files.diff" || {
    cat "$work/files.diff" >&2
    fail "the package's files are not the ones the build installs"
}
for package in "${packages[@]}"; do
    for file in copyright changelog.gz; do
        [ -s "$work/root/usr/share/doc/$package/$file" ] || fail "$package has no /usr/share/doc/$package/$file"
    done
done
while read -r file; do
    case "$file" in ./usr/bin/* | *.so | *.so.*) continue ;; esac # stripped in the package
    cmp -s "$work/stage/$file" "$work/root/$file" || fail "${file#.} differs from the build's"
done <"$work/installed.txt"

# Somebody else's program against the packaged library alone: through
# pkg-config, and through find_package(Norvane).
lib="$work/root/usr/lib/$multiarch"
cp tests/fixtures/exiv2_iptc.jpg "$work/photo.jpg"
expect="$work/photo.jpg: Market day [market]"
PKG_CONFIG_SYSROOT_DIR="$work/root" PKG_CONFIG_LIBDIR="$lib/pkgconfig" pkg-config --cflags --libs norvane \
    >"$work/flags.txt" || fail "pkg-config finds no norvane in libnorvane-dev"
# shellcheck disable=SC2046 # the flags are words
c++ -std=c++20 -Wall -Werror -o "$work/consumer" tests/consumer/consumer.cpp $(cat "$work/flags.txt") ||
    fail "a program does not build against libnorvane-dev with pkg-config"
[ "$(LD_LIBRARY_PATH="$lib" "$work/consumer" "Boats at dawn" "$work/photo.jpg" | head -n 1)" = "$expect" ] ||
    fail "the program built with pkg-config does not read the photo"
cmake -S tests/consumer -B "$work/consumer-cmake" -DCMAKE_PREFIX_PATH="$work/root/usr" >/dev/null &&
    cmake --build "$work/consumer-cmake" >/dev/null ||
    fail "a program does not build against libnorvane-dev with find_package(Norvane)"
[ "$(LD_LIBRARY_PATH="$lib" "$work/consumer-cmake/consumer" x "$work/photo.jpg" | head -n 1)" = \
    "$work/photo.jpg: Boats at dawn [market]" ] || fail "the program built with CMake does not read the photo"
readelf -d "$lib/libnorvane.so.1" | grep -q 'SONAME.*\[libnorvane\.so\.1\]' || fail "libnorvane.so.1 has no soname libnorvane.so.1"
# The library exports its public interface alone.
others="$(nm -DC --defined-only "$lib/libnorvane.so.1" | awk '$2 != "A"' | grep -v ' norvane::[A-Z]' || true)"
[ -z "$others" ] || fail "libnorvane exports more than its interface:"$'\n'"$others"
# The library's interface is the first release's, or more: abidiff of the
# packaged library (its debugging information from libnorvane1-dbgsym)
# against the stored one, additions aside, finds no change.
dpkg-deb -x "$(echo "$build"/src/libnorvane1-dbgsym_*.deb)" "$work/dbg"
xz -dc dist/abi/libnorvane.so.1.abi.xz >"$work/release.abi"
if abidiff --no-added-syms --debug-info-dir2 "$work/dbg/usr/lib/debug" "$work/release.abi" "$lib/libnorvane.so.1" \
    >"$work/abidiff.txt" 2>&1; then
    echo "abidiff: the interface of the first release, no change"
else
    cat "$work/abidiff.txt" >&2
    fail "libnorvane.so.1's interface differs from its first release's (above)"
fi
# The packaged Python module, in Debian's Python.
PYTHONPATH="$work/root/usr/lib/python3/dist-packages" LD_LIBRARY_PATH="$lib" /usr/bin/python3 -c '
import sys, norvane
photo = norvane.read(sys.argv[1])
assert photo["caption"] == "x" and photo["keywords"] == ["market"], photo
' "$work/photo.jpg" || fail "python3-norvane does not read the photo"

[ $failed -eq 0 ] && echo "package: ok"
exit $failed
