#!/usr/bin/env bash
# Start-up end to end: the program opens the window "Quor" with its start-up
# lines in order; Escape leaves full screen, enters it again (a full-screen
# window where no game mode exists) and leaves it once more, loading the maps
# only once; closing the
# window as a window manager does ends the process with status 0.
# $1 is the quor binary; runs on the current X display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
binary=$(readlink -f "$1")
out=$(mktemp)
cd "$(dirname "$binary")"    # beside its assets
"$binary" >"$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -f "$out"' EXIT

. "$here/lib/session.sh"
wait_window
# The stereo path is live from the start: its reshape prints nothing, the
# stereo context prints the display model's values.
wait_for 1 "parallax: 242.068954"

# The start-up lines, in this order.
expected=("Starting..." "camera id: 2" "camera id: 2" "Searching For Textures" "Loaded textureID: 1"
          "Done Loading Textures" "Using a Window" "System Ready..." "StereoLevel: 0.108333"
          "parallax: 242.068954")
at=0
while IFS= read -r line; do
  [ "$at" -lt "${#expected[@]}" ] && [ "$line" = "${expected[$at]}" ] && at=$((at + 1))
done <"$out"
[ "$at" -eq "${#expected[@]}" ] || fail "start-up line '${expected[$at]}' missing or out of order"

escape() { xdotool windowfocus "$window" 2>/dev/null; xdotool key --window "$window" Escape; }

escape
wait_for 1 "Exit FullScreen"
escape
wait_for 1 "Attempting Game Mode, please ignore GLUT warnings"
wait_for 1 "FullScreen Window"
escape
wait_for 2 "Exit FullScreen"
# Regression: each switch decoded the maps again. Without game mode the
# window keeps its GL context, and with it the maps: they load once.
[ "$(grep -c '^Searching For Textures$' "$out")" -eq 1 ] || fail "a switch in the same GL context loaded the maps again"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

python3 "$here/wm_close.py" "$window" || fail "could not ask the window to close"
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "closing the window did not end the process"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "closing the window ended the process with status $status"
echo "PASS"
