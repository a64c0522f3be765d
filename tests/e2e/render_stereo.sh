#!/usr/bin/env bash
# `quor render --stereo side-by-side`, with no X display, against the eyes
# drawn one by one: the frame's left half is `--eye left` and its right half
# `--eye right` at half the width, and the two halves differ (the eyes are
# apart, not one eye twice). Same tolerance as the render-against-window
# test (at most 1 pixel in 200, at most 20 by more than 5 %): the right half
# is drawn at a viewport offset and a few ground-map texels come out a level
# apart (measured: 39 of 76,800, 1 by more than 5 %).
# $1 is the quor binary.
set -u
binary=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "/tmp/quor-e2e-render-stereo-$$-XXXX")
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$binary")"
fail() { echo "FAIL: $*"; exit 1; }

render() { env -u DISPLAY "$binary" render samples/stations.csv "$@" >/dev/null; }
render --size 640x240 --stereo side-by-side -o "$work/frame.png" || fail "quor render --stereo side-by-side failed"
render --size 320x240 --eye left -o "$work/left.png" || fail "quor render --eye left failed"
render --size 320x240 --eye right -o "$work/right.png" || fail "quor render --eye right failed"
[ "$(identify -format '%wx%h' "$work/frame.png")" = "640x240" ] || fail "the frame is not 640x240"
convert "$work/frame.png" -crop 320x240+0+0 +repage "$work/frame-left.png"
convert "$work/frame.png" -crop 320x240+320+0 +repage "$work/frame-right.png"

. "$here/lib/picture_check.sh"
check "$work/frame-left.png" "$work/left.png" "left half against --eye left" 384 76800
check "$work/frame-right.png" "$work/right.png" "right half against --eye right" 384 76800
apart=$(differ "$work/frame-left.png" "$work/frame-right.png" 5%)
echo "the halves: $apart pixels differ by more than 5 %"
[ "$apart" -ge 5000 ] || fail "the two halves show the same eye ($apart pixels apart)"
echo "PASS"
