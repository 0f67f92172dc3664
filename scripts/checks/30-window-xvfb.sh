#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window on a real X server: starts build/bin/norvane under Xvfb with
# Qt's xcb platform, finds the window "Norvane App", types the path of a
# copy of the sample photo and presses Enter, takes a screenshot (the
# photo in the preview), steps to the next photo of the folder and back
# (Ctrl+Page Down, Ctrl+Page Up), fills a City by Ctrl+Shift+V after a
# step's question and saves it by Ctrl+S, adds a keyword (Insert in the keyword
# list), types a web statement on the page of more fields (Ctrl+M),
# closes the window with Escape, answers "Save" to the question about the
# unsaved keyword, and expects the program to end by itself with the
# keyword and the web statement in the file. Every wait is bounded; any step that does
# not happen fails the check.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

build="${BUILD_DIR:-build}"
bin="$build/bin/norvane"
if [ ! -x "$bin" ]; then
    skip_check "$build has no window (norvane) to start"
    exit 0
fi
shot="$build/window-xvfb.png"

fail() {
    echo "30-window-xvfb: $*" >&2
    exit 1
}

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# Two copies of the sample, so that the check writes nothing of the tree's.
mkdir "$work/photos"
cp docs/sample.jpg "$work/photos/a.jpg"
cp docs/sample.jpg "$work/photos/b.jpg"
"$build/bin/norvane-iptc" set --caption="The second photo of the folder" --city= "$work/photos/b.jpg" >/dev/null ||
    fail "cannot make the second photo"

QT_QPA_PLATFORM=xcb "$bin" >"$work/app.log" 2>&1 &
app_pid=$!

wid=""
for _ in $(seq 100); do
    wid="$(xdotool search --name '^Norvane App$' 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "norvane ended before showing its window: $(cat "$work/app.log")"
    sleep 0.1
done
[ -n "$wid" ] || fail "no window titled \"Norvane App\" within 10 s"

xdotool windowfocus --sync "$wid"
# The focus starts on "Show Me!"; two tabs reach the path box.
xdotool key --delay 50 Tab Tab
xdotool type --delay 10 "$work/photos/a.jpg"
sleep 0.3

eval "$(xdotool getwindowgeometry --shell "$wid")"
snap() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1" || fail "no screenshot"; }
snap "$work/typed.png"
xdotool key Return
sleep 1.5 # the preview decodes after the fields have shown
snap "$shot"
colours="$(identify -format '%k' "$shot")"
[ "$colours" -gt 16 ] || fail "the screenshot is blank ($colours colours): $shot"
# Enter ran "Show Me!" on the sample: fields, lists, status line and the
# photo in the preview changed, far more than a status line alone (about
# 1,600 pixels).
changed="$(compare -metric AE "$work/typed.png" "$shot" null: 2>&1 || true)"
[ "${changed%% *}" -gt 20000 ] 2>/dev/null || fail "the window did not change after Enter ($changed pixels differ)"

differs() { # a b: how many pixels differ
    local n
    n="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
    echo "${n%% *}"
}

# The next photo of the folder, then back: nothing was typed, so no question.
xdotool key ctrl+Next
sleep 1
snap "$work/next.png"
[ "$(differs "$shot" "$work/next.png")" -gt 200 ] 2>/dev/null || fail "Ctrl+Page Down did not show the next photo"
xdotool key ctrl+Prior
sleep 1
snap "$work/back.png"
[ "$(differs "$shot" "$work/back.png")" -lt 200 ] 2>/dev/null || fail "Ctrl+Page Up did not go back to the first photo"

# A series by keys alone: a City typed into a.jpg is saved on the question
# of a step taken with the focus in Caption, and Ctrl+Shift+V fills b's
# empty City from it (keys after a question reach the window again);
# Ctrl+S saves b. From the path box, twelve tabs reach City, eleven back
# Caption.
xdotool key --delay 30 $(printf 'Tab %.0s' $(seq 12)) ctrl+a
xdotool type --delay 10 "Bergen"
xdotool key --delay 30 $(printf 'shift+Tab %.0s' $(seq 11))
xdotool key ctrl+Next
sleep 0.5
xdotool key Return # "Save changes to a.jpg?": Save
sleep 1
xdotool key ctrl+shift+v
sleep 0.3
xdotool key ctrl+s
sleep 0.5
city_a="$(exiftool -s3 -IPTC:City "$work/photos/a.jpg")"
city_b="$(exiftool -s3 -IPTC:City "$work/photos/b.jpg")"
[ "$city_a" = "Bergen" ] || fail "a.jpg's City was not saved on the question of the step: \"$city_a\""
[ "$city_b" = "Bergen" ] || fail "Ctrl+Shift+V and Ctrl+S after the step did not give b.jpg the City: \"$city_b\""
# Back to a.jpg (nothing typed: no question), and to the path box.
xdotool key ctrl+Prior
sleep 1
xdotool key shift+Tab

# From the path box, three tabs reach the keyword list (past Caption and
# Headline); Insert asks for a keyword, Enter adds it.
xdotool key --delay 30 Tab Tab Tab
xdotool key Insert
sleep 0.5
xdotool type --delay 10 "checked-under-xvfb"
xdotool key Return
sleep 0.3

# Ctrl+M opens the page of more fields, its first box focused; eleven
# tabs reach Web Statement; Escape closes the page, the typing kept.
xdotool key ctrl+m
sleep 0.5
xdotool search --name '^More fields of a\.jpg$' >/dev/null || fail "Ctrl+M did not open the page of more fields"
xdotool key --delay 30 $(printf 'Tab %.0s' $(seq 11))
xdotool type --delay 10 "https://photos.example/licence"
xdotool key Escape
sleep 0.5

# Escape asks whether to save the keyword and the web statement; Enter
# takes "Save".
xdotool key Escape
sleep 0.5
xdotool key Return
for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    fail "norvane was still running 5 s after Escape and Save"
fi
wait "$app_pid" || fail "norvane ended with status $?: $(cat "$work/app.log")"
app_pid=""
keywords="$(exiftool -s3 -sep , -IPTC:Keywords "$work/photos/a.jpg")"
[[ ",$keywords," == *,checked-under-xvfb,* ]] || fail "the keyword was not saved: $keywords"
statement="$(exiftool -s3 -XMP-xmpRights:WebStatement "$work/photos/a.jpg")"
[ "$statement" = "https://photos.example/licence" ] || fail "the page's web statement was not saved: \"$statement\""

# A shoot of five photos through the stationery pad, by keys alone: the
# window opens on the first; Shift+Tab reaches the strip (the last tab
# stop), Ctrl+A selects all five, two Shift+Tabs the pad's button (past
# "More fields…") and Space opens the pad. There, 32 tabs from the first
# checkbox reach City's value
# (three stops a row), 21 more the keywords'; typing a value checks its
# row. Enter in City's box presses "Apply to selection"; the strip's five
# photos get City (replace) and the keyword (append), read back with
# exiftool.
mkdir "$work/shoot"
for i in 1 2 3 4 5; do
    cp docs/sample.jpg "$work/shoot/frame$i.jpg"
done
"$build/bin/norvane-iptc" set --city= --caption="Frame three" "$work/shoot/frame3.jpg" >/dev/null ||
    fail "cannot make the shoot"
QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" "$bin" "$work/shoot/frame1.jpg" >"$work/app.log" 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 100); do
    wid="$(xdotool search --name '^Norvane App$' 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || fail "no window for the shoot"
xdotool windowfocus --sync "$wid"
sleep 1
xdotool key shift+Tab ctrl+a
sleep 0.3
xdotool key shift+Tab shift+Tab space
sleep 1
xdotool key --delay 20 $(printf 'Tab %.0s' $(seq 32))
xdotool type --delay 10 "Bergen"
xdotool key --delay 20 $(printf 'Tab %.0s' $(seq 21))
xdotool type --delay 10 "xvfb-shoot"
xdotool key --delay 20 $(printf 'shift+Tab %.0s' $(seq 21))
xdotool key Return
sleep 2
eval "$(xdotool getwindowgeometry --shell "$wid")"
snap "$build/window-xvfb-shoot.png"
xdotool key Escape
for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "norvane was still running 5 s after Escape, after the pad"
wait "$app_pid" || fail "norvane ended with status $? after the pad: $(cat "$work/app.log")"
app_pid=""
for i in 1 2 3 4 5; do
    photo="$work/shoot/frame$i.jpg"
    city="$(exiftool -s3 -IPTC:City "$photo")"
    keywords="$(exiftool -s3 -sep , -IPTC:Keywords "$photo")"
    [ "$city" = "Bergen" ] || fail "the pad did not give frame$i.jpg its City: \"$city\""
    [ "$keywords" = "fjord,dusk,mountains,Norway,xvfb-shoot" ] ||
        fail "the pad did not add the keyword to frame$i.jpg: $keywords"
done
[ "$(exiftool -s3 -IPTC:Caption-Abstract "$work/shoot/frame3.jpg")" = "Frame three" ] ||
    fail "the pad changed a field it was not given"
# Five photos captioned by keys alone: from the first focus two tabs reach
# the path box and one more Caption; each photo takes its caption and
# Ctrl+Enter saves it and shows the next, Caption still focused. Escape
# after the last closes the window without a question.
mkdir "$work/captions"
for i in 1 2 3 4 5; do
    cp docs/sample.jpg "$work/captions/frame$i.jpg"
done
QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" "$bin" "$work/captions/frame1.jpg" >"$work/app.log" 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 100); do
    wid="$(xdotool search --name '^Norvane App$' 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || fail "no window for the captions"
xdotool windowfocus --sync "$wid"
sleep 1
xdotool key --delay 30 Tab Tab Tab
for i in 1 2 3 4 5; do
    xdotool key ctrl+a
    xdotool type --delay 10 "BERGEN, Norway - frame $i"
    xdotool key ctrl+Return
    sleep 0.5
done
xdotool key Escape
for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "norvane was still running 5 s after Escape, after the captions"
wait "$app_pid" || fail "norvane ended with status $? after the captions: $(cat "$work/app.log")"
app_pid=""
for i in 1 2 3 4 5; do
    caption="$(exiftool -s3 -IPTC:Caption-Abstract "$work/captions/frame$i.jpg")"
    [ "$caption" = "BERGEN, Norway - frame $i" ] ||
        fail "Ctrl+Enter did not save frame$i.jpg's caption: \"$caption\""
done

echo "window under Xvfb: shown, loaded a photo into its preview, stepped through the folder, pasted a City"
echo "after a step's question and saved it with Ctrl+S, added a keyword,"
echo "typed a web statement on the page of more fields, saved both on the question when closed by Escape; gave a shoot of five photos City and a keyword"
echo "through the stationery pad; captioned five photos by Ctrl+Enter; screenshots in $shot and $build/window-xvfb-shoot.png"
