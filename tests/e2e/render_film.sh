#!/usr/bin/env bash
# Films from `quor render` with no X display: 60 frames of the stations
# playing the channel file become a film of 60 frames (ffprobe counts them)
# at the requested size, and a PNG sequence of as many numbered pictures;
# the progress bar shows on a terminal only.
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
# On a terminal (script gives the command one) stderr carries the progress
# bar, redrawn in place and ending at the last frame.
script -qec "env -u DISPLAY '$binary' render samples/stations.csv --size 64x48 --frames 3 \
  --png-dir '$work/tty' 2>&1 >/dev/null" /dev/null >"$work/tty.txt" </dev/null || fail "film on a terminal"
grep -q $'\rframe 3 of 3 \[##############################\] .* fps, 0:00 left' "$work/tty.txt" ||
  fail "no progress bar on the terminal: $(cat -v "$work/tty.txt")"
echo "PASS"
