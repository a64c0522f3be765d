#!/usr/bin/env bash
# On-screen text keys end to end: F3 steps the labels with its console line,
# F1 opens the help and Escape then only closes it (no full-screen switch),
# the next Escape switches as always, and the window shows the status line:
# the bottom strip changes when F2 hides it.
# $1 is the quor binary; runs on the current X display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
binary=$(readlink -f "$1")
out=$(mktemp "${TMPDIR:-/tmp}/quor-overlay-keys-$$-XXXXXX")
shots=$(mktemp -d "${TMPDIR:-/tmp}/quor-overlay-shots-$$-XXXXXX")
cd "$(dirname "$binary")"    # beside its assets
"$binary" >"$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$out" "$shots"' EXIT

. "$here/lib/session.sh"
wait_window
wait_for 1 "parallax: 242.068954"
key() { xdotool windowfocus "$window" 2>/dev/null; xdotool key --window "$window" "$1"; sleep 0.4; }

key Escape
wait_for 1 "Exit FullScreen"
sleep 1
key F3
wait_for 1 "labels: trees"
key F3
wait_for 1 "labels: trees and rings"

key F1
key Escape            # closes the help only
sleep 1
[ "$(grep -c '^Attempting Game Mode' "$out")" -eq 0 ] || fail "Escape with the help open switched to full screen"
key Escape            # the help is closed: full screen as always
wait_for 1 "Attempting Game Mode, please ignore GLUT warnings"
key Escape
wait_for 2 "Exit FullScreen"
sleep 1.5

# The bottom 16 rows with the status line on, then off.
strip() {
  xwd -silent -id "$window" | convert xwd:- -gravity South -crop 0x16+0+0 +repage "$1"
}
strip "$shots/on.png"
key F2
sleep 0.5
strip "$shots/off.png"
changed=$(compare -metric AE "$shots/on.png" "$shots/off.png" null: 2>&1 | cut -d' ' -f1)
[ "${changed%.*}" -gt 1000 ] || fail "F2 did not change the status strip (pixels changed: $changed)"
echo "PASS"
