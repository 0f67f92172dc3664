#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI only (it takes minutes): builds the .debs, installs all four (norvane,
# libnorvane1, libnorvane-dev, python3-norvane) into a fresh Debian 12 root
# made with debootstrap, and uses each there: the installed programs run
# and the desktop entry validates; the library's soname link is the
# loader's; a small program builds against it through pkg-config, reads the
# sample and saves a copy; the Python module reads the sample as
# norvane-iptc show --json prints it. Then it purges the four and checks
# that they left no file behind. Then, in a second copy of the fresh root, it
# does what the README's set-up asks of a new user: from a clean clone,
# ./scripts/run.sh and ./scripts/test.sh, with nothing installed by hand
# and CI=true (so a skip for a missing package fails there too).
# NORVANE_FRESH_SCOPE is test.sh's NORVANE_TEST_SCOPE there: by default
# normal (the normal build's tests and the checks, not the sanitizer build,
# to keep CI within its hour on two cores); all or ctest, see scripts/test.sh.
# The fuzzers there run 10 s each (NORVANE_FRESH_FUZZ_SECONDS): enough to
# show they build and run on a fresh machine; the long run is the one
# before, on this machine.
#
# Everything, the root included, lives in the package's build directory
# (build-deb, or $NORVANE_DEB_BUILD). The mirror is the one this machine's
# apt already uses, or debootstrap's default.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

if [ "${CI:-}" != "true" ]; then
    echo "50-deb-install: skipped (runs in CI only; CI=true runs it here)"
    exit 0
fi
started=$SECONDS

build="$ROOT/${NORVANE_DEB_BUILD:-build-deb}"
install_packages scripts/packages/package.txt scripts/packages/build.txt
deb="$(bash scripts/package.sh "$build" | tail -n 1)"
packages=(norvane libnorvane1 libnorvane-dev python3-norvane)
debs=()
for package in "${packages[@]}"; do
    file="$(echo "$build/${package}"_*.deb)"
    [ -f "$file" ] || {
        echo "50-deb-install: scripts/package.sh made no $package package in $build" >&2
        exit 1
    }
    debs+=("$file")
done
echo "50-deb-install: packages ${debs[*]##*/}"

root="$build/debian12-root"
setup="$build/debian12-setup"
remove_root() {
    local r m
    for r in "$root" "$setup"; do
        if mountpoint -q "$r" 2>/dev/null; then umount -R "$r"; fi
        if mountpoint -q "$r/proc" 2>/dev/null; then umount "$r/proc"; fi
        [ ! -e "$r" ] || rm -rf --one-file-system "$r"
    done
}
trap remove_root EXIT
# A kill or Ctrl-C ends the script through its exit, so the mounts go too.
trap "exit 1" INT TERM HUP
remove_root

# The first plain Debian archive (no -security, -updates or -backports suite)
# among this machine's apt sources, in either of apt's two formats.
apt_mirror() {
    local files=()
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk '
        function take(uri, suite, comps) {
            if (!found && uri ~ /^https?:\/\// && suite !~ /-/ && (" " comps " ") ~ / main /) {
                print uri
                found = 1
            }
        }
        function stanza(   n, uris, suites, s, u) {
            if (field["types"] ~ /(^| )deb( |$)/ && tolower(field["enabled"]) != "no") {
                n = split(field["uris"], uris, " ")
                split(field["suites"], suites, " ")
                for (u = 1; u <= n; u++) for (s in suites) take(uris[u], suites[s], field["components"])
            }
            split("", field)
        }
        FNR == 1 { stanza() }
        FILENAME ~ /\.list$/ {
            sub(/#.*/, "")
            if ($1 != "deb") next
            i = 2
            if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
            comps = ""
            for (j = i + 2; j <= NF; j++) comps = comps " " $j
            take($i, $(i + 1), comps)
            next
        }
        /^[ \t]*$/ { stanza(); next }
        /^#/ { next }
        {
            key = tolower($0); sub(/:.*/, "", key)
            value = $0; sub(/^[^:]*:[ \t]*/, "", value)
            field[key] = value
        }
        END { stanza() }
    ' "${files[@]}"
}
mirror="$(apt_mirror)"
echo "50-deb-install: debootstrap bookworm from ${mirror:-the default mirror}"
mkdir -p "$build/debootstrap-cache"
debootstrap --variant=minbase --cache-dir="$build/debootstrap-cache" bookworm "$root" $mirror >"$build/debootstrap.log" 2>&1 || {
    tail -n 30 "$build/debootstrap.log" >&2
    exit 1
}
echo "50-deb-install: root ready after $((SECONDS - started)) s"
cp -a "$root" "$setup"

mount -t proc proc "$root/proc"
in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
apt_in_root() {
    in_root apt-get -y -qq -o Dpkg::Use-Pty=0 --no-install-recommends "$@" >>"$build/apt.log" 2>&1 || {
        tail -n 30 "$build/apt.log" >&2
        return 1
    }
}
: >"$build/apt.log"
apt_in_root update
# The validator, the compiler and pkg-config for the program built against
# the library, and what the packages need from Debian (their Depends but
# each other) go in before the first look at the root's files: what the
# packages themselves add and remove is what counts.
apt_in_root install desktop-file-utils g++ pkg-config
ours="$(IFS='|' && echo "${packages[*]}")"
depends="$(for d in "${debs[@]}"; do dpkg-deb -f "$d" Depends | tr ',' '\n'; done |
    sed 's/^ *//; /^$/d' | grep -Ev "^($ours)( |$)" | sort -u | paste -sd, -)"
apt_in_root satisfy "$depends"

files_in_root() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp -o -path ./run \
        -o -path ./var/log -o -path ./var/cache -o -path ./var/lib/apt \) -prune -o -print) | sort
}
files_in_root >"$build/files-before.txt"

mkdir "$root/tmp/debs"
cp "${debs[@]}" "$root/tmp/debs/"
cp docs/sample.jpg "$root/tmp/sample.jpg"
in_root sh -c 'dpkg -i /tmp/debs/*.deb' >>"$build/apt.log" 2>&1 || {
    tail -n 30 "$build/apt.log" >&2
    exit 1
}

failed=0
fail() {
    echo "50-deb-install: $*" >&2
    failed=1
}

version="$(dpkg-deb -f "$deb" Version)"
got="$(in_root norvane-iptc --version)" || fail "norvane-iptc --version failed"
[ "$got" = "norvane-iptc $version" ] || fail "norvane-iptc --version printed '$got', not 'norvane-iptc $version'"

# The installed files are the packages', byte for byte.
for package in "${packages[@]}"; do
    report="$(in_root dpkg --verify "$package" 2>&1)" && [ -z "$report" ] || fail "dpkg --verify $package: $report"
done

# The installed program reads the sample exactly as the one just built does.
built="$(echo "$build"/src/norvane/obj-*/bin/norvane-iptc)"
want="$(cd docs && "$built" show --json sample.jpg)"
got="$(in_root sh -c 'cd /tmp && norvane-iptc show --json sample.jpg')" || fail "norvane-iptc show --json failed"
[ "$got" = "$want" ] || fail "norvane-iptc show --json printed, in the root:"$'\n'"$got"$'\n'"and here:"$'\n'"$want"
grep -q '"ok": true' <<<"$got" || fail "norvane-iptc show --json did not read the sample"

# Every library the programs, libnorvane and the Python extension need came
# with the packages and their dependencies.
for program in $(in_root dpkg -L norvane | grep '^/usr/bin/') \
    $(in_root dpkg -L libnorvane1 python3-norvane | grep '\.so[.0-9]*$'); do
    missing="$(in_root ldd "$program" | grep 'not found')" && fail "$program: $missing"
done

# The library: libnorvane1's soname link leads to the library whose soname
# it is, and the loader's cache knows it; libnorvane-dev's link for the
# linker leads to the same file.
lib="$(in_root dpkg -L libnorvane1 | grep '/libnorvane\.so\.1$' || true)"
real="$(in_root readlink -e "$lib" || true)"
if [ -z "$lib" ] || [ "$real" = "$lib" ] || ! in_root test -f "$real"; then
    fail "libnorvane1 holds no link libnorvane.so.1 to the library (${lib:-none})"
else
    soname="$(in_root readelf -d "$real" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p' || true)"
    [ "$soname" = libnorvane.so.1 ] || fail "$real has the soname '$soname', not libnorvane.so.1"
    in_root ldconfig -p | grep -q '^[[:space:]]*libnorvane\.so\.1 ' || fail "the loader's cache has no libnorvane.so.1"
    dev="$(in_root dpkg -L libnorvane-dev | grep '/libnorvane\.so$' || true)"
    [ -n "$dev" ] && [ "$(in_root readlink -e "$dev")" = "$real" ] ||
        fail "libnorvane-dev's libnorvane.so (${dev:-none}) does not lead to $real"
fi

# Somebody else's program, built in the root against libnorvane-dev through
# pkg-config: it reads the sample's caption and keywords as norvane-iptc
# shows them, then saves a new caption into its copy.
cp tests/consumer/consumer.cpp "$root/tmp/consumer.cpp"
cp docs/sample.jpg "$root/tmp/consumer.jpg"
# shellcheck disable=SC2016 # pkg-config runs in the root
if ! in_root sh -c 'c++ -std=c++20 -Wall -Werror -o /tmp/consumer /tmp/consumer.cpp $(pkg-config --cflags --libs norvane)' \
    >"$build/consumer.log" 2>&1; then
    cat "$build/consumer.log" >&2
    fail "a program does not build against libnorvane-dev with pkg-config in the root"
else
    expect="$(python3 -c '
import json, sys
shown = json.load(sys.stdin)[0]
print("/tmp/consumer.jpg: " + shown["caption"] + "".join(" [" + k + "]" for k in shown["keywords"]))
' <<<"$want")"
    got="$(in_root /tmp/consumer "Boats at dawn" /tmp/consumer.jpg)" || fail "the program against libnorvane failed:"$'\n'"$got"
    [ "$(head -n 1 <<<"$got")" = "$expect" ] ||
        fail "the program against libnorvane printed:"$'\n'"$got"$'\n'"and not first:"$'\n'"$expect"
    grep -qx 'saved 1, version .*' <<<"$got" || fail "the program against libnorvane did not save:"$'\n'"$got"
fi

# The Python module reads the sample as norvane-iptc show --json prints it,
# the keys in the same order, and the copy with the caption just saved.
cat >"$root/tmp/read.py" <<'EOF'
import json, sys
import norvane
shown = json.load(sys.stdin)[0]
photo = norvane.read("sample.jpg")
assert photo == shown and list(photo) == list(shown), (photo, shown)
assert norvane.read("consumer.jpg")["caption"] == "Boats at dawn"
EOF
report="$(in_root sh -c 'cd /tmp && norvane-iptc show --json sample.jpg | python3 read.py' 2>&1)" ||
    fail "python3-norvane does not read the sample as norvane-iptc does:"$'\n'"$report"

in_root test -s /usr/share/man/man1/norvane-iptc.1.gz || fail "the manual page norvane-iptc(1) is not installed"

if in_root test -x /usr/bin/norvane; then
    in_root test -s /usr/share/man/man1/norvane.1.gz || fail "the manual page norvane(1) is not installed"
    entries="$(in_root dpkg -L norvane | grep '^/usr/share/applications/.*\.desktop$')"
    [ "$(wc -w <<<"$entries")" -eq 1 ] || fail "the package holds not one desktop entry but: $entries"
    for entry in $entries; do
        # desktop-file-validate passes an empty file, so also compare it with ours.
        in_root cat "$entry" | cmp -s - "dist/${entry##*/}" || fail "$entry is not dist/${entry##*/}"
        report="$(in_root desktop-file-validate "$entry" 2>&1)" && [ -z "$report" ] ||
            fail "$entry does not validate: $report"
        icon="$(in_root sed -n 's/^Icon=//p' "$entry")"
        for size in 16 24 32 48 64 128 256; do
            in_root test -s "/usr/share/icons/hicolor/${size}x$size/apps/$icon.png" || fail "no ${size}x$size icon $icon"
        done
        in_root test -s "/usr/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon $icon"
    done
    # The window starts and waits for the user: still running after a few
    # seconds is the success (timeout's 124).
    status=0
    in_root env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp timeout -k 2 5 norvane >/dev/null 2>&1 || status=$?
    [ $status -eq 124 ] || fail "norvane ended with status $status within 5 s instead of waiting"
else
    echo "50-deb-install: the package holds no window; its desktop entry is not checked"
fi

in_root dpkg --purge "${packages[@]}" >>"$build/apt.log" 2>&1 || fail "dpkg --purge ${packages[*]} failed"
files_in_root >"$build/files-after.txt"
if ! diff -u "$build/files-before.txt" "$build/files-after.txt" >"$build/files-left.diff"; then
    fail "the purge left the root changed:"
    cat "$build/files-left.diff" >&2
fi

# The README's set-up, as a new user meets it: a clean clone in a fresh root
# with the kernel's file systems in place and nothing installed by hand.
setup_started=$SECONDS
# Its / a mount point of its own, as on a machine: the tests that make a
# mount namespace of their own make / private in it.
mount --bind "$setup" "$setup"
mount --make-rslave "$setup"
mount -t proc proc "$setup/proc"
for m in sys dev; do
    mount --rbind "/$m" "$setup/$m"
    mount --make-rslave "$setup/$m"
done
chmod 1777 "$setup/tmp"
# In root's home, as the root user of a new machine clones it: a home that
# other users cannot search, though the tests run norvane-iptc as nobody too.
git clone -q --no-local "$ROOT" "$setup/root/norvane"
in_setup() {
    chroot "$setup" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb JOBS="$JOBS" \
        CI=true NORVANE_TEST_SCOPE="${NORVANE_FRESH_SCOPE:-normal}" FUZZ_SECONDS="${NORVANE_FRESH_FUZZ_SECONDS:-10}" \
        sh -c "cd /root/norvane && $1"
}
setup_log="$build/setup.log"
shown="$(cd "$ROOT" && "$built" show docs/sample.jpg | head -n 1)"
if ! in_setup ./scripts/run.sh >"$setup_log" 2>&1 || ! grep -qxF "$shown" "$setup_log"; then
    tail -n 40 "$setup_log" >&2
    fail "./scripts/run.sh failed in a fresh root (log: $setup_log)"
else
    echo "50-deb-install: ./scripts/run.sh passed in a fresh root after $((SECONDS - setup_started)) s"
    if ! in_setup ./scripts/test.sh >>"$setup_log" 2>&1; then
        tail -n 60 "$setup_log" >&2
        fail "./scripts/test.sh failed in a fresh root (log: $setup_log)"
    else
        sed -n '/^== Tests run$/,$p' "$setup_log"
        echo "50-deb-install: ./scripts/test.sh passed in a fresh root after $((SECONDS - setup_started)) s"
    fi
fi

if [ $failed -eq 0 ]; then
    echo "50-deb-install: ok in $((SECONDS - started)) s"
else
    echo "50-deb-install: failed after $((SECONDS - started)) s" >&2
fi
exit $failed
