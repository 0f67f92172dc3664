#!/usr/bin/env bash
# The window on a real X server: starts build/bin/norvane under Xvfb with
# Qt's xcb platform, finds the window "Norvane App", types the sample
# photo's path and presses Enter, takes a screenshot, closes the window
# with Escape and expects the program to end by itself. Every wait is
# bounded; any step that does not happen fails the check.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

build="${BUILD_DIR:-build}"
bin="$build/bin/norvane"
if [ ! -x "$bin" ]; then
    echo "window under Xvfb: skipped, $build has no window (norvane)"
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
xdotool type --delay 10 "docs/sample.jpg"
sleep 0.3

eval "$(xdotool getwindowgeometry --shell "$wid")"
snap() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1" || fail "no screenshot"; }
snap "$work/typed.png"
xdotool key Return
sleep 1
snap "$shot"
colours="$(identify -format '%k' "$shot")"
[ "$colours" -gt 16 ] || fail "the screenshot is blank ($colours colours): $shot"
# Enter ran "Show Me!" on the sample: fields, lists and status line
# changed, far more than a status line alone (about 1,600 pixels).
changed="$(compare -metric AE "$work/typed.png" "$shot" null: 2>&1 || true)"
[ "${changed%% *}" -gt 4000 ] 2>/dev/null || fail "the window did not change after Enter ($changed pixels differ)"

xdotool key Escape
for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    fail "norvane was still running 5 s after Escape"
fi
wait "$app_pid" || fail "norvane ended with status $?: $(cat "$work/app.log")"
app_pid=""
echo "window under Xvfb: shown, loaded the sample, closed by Escape; screenshot in $shot"
