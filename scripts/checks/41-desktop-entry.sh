#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the install puts in the menu: the desktop entry validates, the
# AppStream metadata validates against the installed tree (offline) and names
# the licence, a screenshot and this version's release, and the icon the
# entry names is there in every hicolor size.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

build="${BUILD_DIR:-build}"
if [ ! -x "$build/bin/norvane" ]; then
    skip_check "$build has no window (norvane) to install"
    exit 0
fi
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" >/dev/null

failed=0
fail() {
    echo "41-desktop-entry: $*" >&2
    failed=1
}

entries=("$stage"/usr/share/applications/*.desktop)
[ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || fail "expected one desktop entry, found: ${entries[*]}"
entry="${entries[0]}"
# Hints count too: desktop-file-validate says nothing about an entry it is happy with.
report="$(desktop-file-validate "$entry" 2>&1)" && [ -z "$report" ] ||
    fail "$(basename "$entry") does not validate: $report"
grep -qx 'Name=Norvane' "$entry" || fail "the entry's Name is not Norvane"
grep -qx 'Categories=Graphics;Photography;' "$entry" || fail "the entry's Categories are not Graphics;Photography;"
appstreamcli validate-tree --no-net "$stage" >/dev/null || {
    appstreamcli validate-tree --no-net "$stage" >&2
    fail "the AppStream metadata does not validate"
}

metainfo="$stage/usr/share/metainfo/org.norvane.Norvane.metainfo.xml"
report="$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)" ||
    fail "the AppStream metadata does not validate: $report"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the AppStream metadata names no MIT licence"
grep -q '<screenshot type="default">' "$metainfo" || fail "the AppStream metadata has no screenshot"
version="$(sed -n 's/.*define NORVANE_VERSION_STRING "\(.*\)".*/\1/p' app/version.h)"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream metadata has no release $version"

icon="$(sed -n 's/^Icon=//p' "$entry")"
[ -s "$stage/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon hicolor/scalable/apps/$icon.svg is missing"
for size in 16 24 32 48 64 128 256; do
    file="$stage/usr/share/icons/hicolor/${size}x$size/apps/$icon.png"
    [ -s "$file" ] && file "$file" | grep -q "PNG image data, $size x $size," || fail "$file is not a $size x $size PNG"
done
# A file manager hands the entry the JPEG it opens with it.
grep -qx 'Exec=norvane %f' "$entry" || fail "the entry must start norvane with the file (%f)"
grep -qx 'MimeType=image/jpeg;' "$entry" || fail "the entry does not open image/jpeg"

[ $failed -eq 0 ] && echo "desktop entry and AppStream metadata: ok"
exit $failed
