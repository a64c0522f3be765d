#!/usr/bin/env bash
# Films from `quor render` with no X display: 60 frames of the stations
# playing the channel file become a film of 60 frames (ffprobe counts them)
# at the requested size, and a PNG sequence of as many numbered pictures.
# $1 is the quor binary.
set -u
binary=$(readlink -f "$1")
work=$(mktemp -d "/tmp/quor-e2e-render-film-$$-XXXX")
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$binary")"
fail() { echo "FAIL: $*"; exit 1; }

env -u DISPLAY "$binary" render samples/stations.csv --channels TNG00001.CSV --size 320x240 --frames 60 \
  --fps 30 --movie "$work/stations.mp4" >"$work/out" 2>"$work/err" || fail "film: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "a progress bar or message on a stderr that is no terminal: $(cat "$work/err")"
grep -qx "Wrote 60 frames of 320x240 to $work/stations.mp4" "$work/out" || fail "no line naming the film"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width,height \
  -of csv=p=0 "$work/stations.mp4")
[ "$frames" = "320,240,60" ] || fail "ffprobe: width,height,frames = $frames"

env -u DISPLAY "$binary" render samples/stations.csv --channels TNG00001.CSV --size 160x120 --frames 5 \
  --eye both --png-dir "$work/frames" >/dev/null 2>"$work/err" || fail "PNG sequence: $(cat "$work/err")"
[ "$(ls "$work/frames")" = "$(printf 'frame-%06d.png\n' 1 2 3 4 5)" ] || fail "frames: $(ls "$work/frames")"
[ "$(identify -format '%wx%h' "$work/frames/frame-000005.png")" = "320x120" ] || fail "both eyes are not side by side"
# The channels move the scene: the first and last frames differ.
[ "$(compare -metric AE "$work/frames/frame-000001.png" "$work/frames/frame-000005.png" null: 2>&1)" != "0" ] ||
  fail "the channels did not move the scene"
echo "PASS"
