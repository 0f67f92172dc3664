#!/usr/bin/env bash
# What the install puts in the menu: the desktop entry validates, the
# AppStream metadata validates against the installed tree (offline), and the
# icon the entry names is there in every hicolor size.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

build="${BUILD_DIR:-build}"
if [ ! -x "$build/bin/norvane" ]; then
    echo "desktop entry: skipped, $build has no window (norvane) to install"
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

icon="$(sed -n 's/^Icon=//p' "$entry")"
for size in 16x16/apps/"$icon".png 32x32/apps/"$icon".png 48x48/apps/"$icon".png scalable/apps/"$icon".svg; do
    [ -s "$stage/usr/share/icons/hicolor/$size" ] || fail "icon hicolor/$size is missing"
done
for size in 16 32 48; do
    file="$stage/usr/share/icons/hicolor/${size}x$size/apps/$icon.png"
    [ -s "$file" ] && file "$file" | grep -q "PNG image data, $size x $size," || fail "$file is not a $size x $size PNG"
done
grep -q '^Exec=norvane$' "$entry" || fail "the entry must start norvane with no file argument"

[ $failed -eq 0 ] && echo "desktop entry and AppStream metadata: ok"
exit $failed
