#!/usr/bin/env bash
# Headless rendering against the window: the screenshot key (F12) of the
# running program, first on the stereo path it starts on (the left eye) and
# then on the plain path (after Esc), is compared with `quor render` of the
# same scene and size run with no X display (--eye left, then the camera's
# own view), with the status line hidden in both. The same command run
# twice gives the same pixels.
#
# Tolerance: at most 1 pixel in 200 may differ at all, and at most 20
# pixels by more than 5 % (13 levels). The window draws into the X server's
# back buffer and the renderer into an off-screen framebuffer; the same
# Mesa rasteriser draws both, yet a few hundred scattered texels of the
# ground map come out a level or three apart (measured: 300 of 307,200
# pixels, no more than 3 levels on the stereo path), and where a mark lies
# exactly on the ground a pixel or two can fall the other way.
# $1 is the quor binary; runs on the current X display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
binary=$(readlink -f "$1")
out=$(mktemp)
shots=$(mktemp -d "/tmp/quor-e2e-render-$$-XXXX")
cd "$(dirname "$binary")"    # beside its assets
# The window shows the left eye alone, as `quor render --eye left` draws it,
# both without eye separation: the separation follows the screen's pixel
# pitch, which a render without a display cannot know.
export QUOR_STEREO_SEPARATION=0
QUOR_STEREO_MODE=left QUOR_SCREENSHOT_DIR=$shots "$binary" samples/stations.csv >"$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$out" "$shots"' EXIT

. "$here/lib/session.sh"
wait_window
wait_for 1 "Done"
key() { xdotool windowfocus "$window" 2>/dev/null; xdotool key --window "$window" "$1"; }

# The status line (F2 hides it) shows the frame rate, which quor render,
# drawing the same pixels every run, leaves out.
key F2
key F12
wait_for_match 1 "Screenshot written: .* (640x480)"
key Escape
wait_for 1 "Exit FullScreen"
sleep 0.5
key F12
wait_for_match 2 "Screenshot written: .* (640x480)"
mapfile -t taken < <(grep '^Screenshot written: ' "$out" | sed 's/^Screenshot written: \(.*\) (640x480)$/\1/')

render() { env -u DISPLAY "$binary" render samples/stations.csv --size 640x480 "$@" >/dev/null; }
render --eye left -o "$shots/left.png" || fail "quor render --eye left failed"
render -o "$shots/mono.png" || fail "quor render failed"
render -o "$shots/mono-again.png" || fail "quor render (again) failed"

[ "$(identify -format '%wx%h' "$shots/mono.png")" = "640x480" ] || fail "the picture is not 640x480"
. "$here/lib/picture_check.sh"
check "${taken[0]}" "$shots/left.png" "stereo path, left eye" 1536 307200
check "${taken[1]}" "$shots/mono.png" "plain path" 1536 307200
[ "$(differ "$shots/mono.png" "$shots/mono-again.png" 0)" = "0" ] || fail "two runs drew different pixels"
cmp -s "$shots/mono.png" "$shots/mono-again.png" || fail "two runs wrote different files"
echo "PASS"
