#!/usr/bin/env bash
# Keys with modifiers end to end, as the README's keyboard section tells
# them: shift+Tab steps to the previous pin tree, and with control held a
# key acts by the code it arrives as (Tab, Return, Backspace, Delete, Esc, a
# digit) or not at all. Each chord is checked by a console line it prints,
# or by printing none.
# $1 is the quor binary; runs on the current X display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
binary=$(readlink -f "$1")
work=$(mktemp -d)
out="$work/console.txt"
cd "$(dirname "$binary")"    # beside its assets
"$binary" samples/stations.csv >"$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

. "$here/lib/session.sh"
wait_window
wait_for 1 "Done"
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null

# press CHORD [PATTERN]: presses the chord, then waits (10 s at most) for a
# new line matching the whole-line PATTERN, or with no PATTERN for its first
# line, and prints the lines it printed, blank ones left out.
press() {
  local before
  before=$(wc -l <"$out")
  xdotool key --window "$window" --clearmodifiers "$1"
  for _ in $(seq 100); do
    if [ $# -gt 1 ]; then
      tail -n +$((before + 1)) "$out" | grep -qxE -- "$2" && break
    else
      [ "$(wc -l <"$out")" -gt "$before" ] && break
    fi
    sleep 0.1
  done
  tail -n +$((before + 1)) "$out" | grep -v '^$'
}

pins=()
for _ in 1 2 3; do pins+=("$(press Tab | head -1)"); done
for pin in "${pins[@]}"; do [[ "$pin" =~ ^pin\ id:\ [0-9]+ ]] || fail "Tab printed '$pin'"; done
[ "${pins[0]}" != "${pins[1]}" ] && [ "${pins[1]}" != "${pins[2]}" ] || fail "Tab did not step: ${pins[*]}"

# Chord | a whole-line pattern one of its lines must match (empty: no line).
chords=(
  "shift+Tab|${pins[1]}"                      # previous
  "shift+Tab|${pins[0]}"
  "ctrl+i|${pins[1]}"                         # arrives as Tab: next
  "ctrl+shift+i|${pins[2]}"                   # Tab with both held: next, not previous
  "ctrl+x|"                                   # code 24: nothing (X alone steps the axes)
  "ctrl+9|alpha: [0-9]+"                      # digits 1, 9 and 0 arrive as themselves
  "ctrl+m|.*id: [0-9]+   branchLevel: 1.*"    # arrives as Return: down to the child
  "ctrl+shift+m|.*id: [0-9]+   branchLevel: 1.*"  # Return with both held: not up to the parent
  "ctrl+h|Delete id: [0-9]+   Select id: [0-9]+"  # arrives as Backspace: deletes
  "ctrl+8|Delete id: [0-9]+   Select id: [0-9]+"  # arrives as Delete (127)
  "ctrl+bracketleft|Exit FullScreen"          # arrives as Esc
  "ctrl+3|Attempting Game Mode, please ignore GLUT warnings"  # 27 as well
)
for entry in "${chords[@]}"; do
  chord=${entry%%|*}
  want=${entry#*|}
  if [ -z "$want" ]; then
    before=$(wc -l <"$out")
    xdotool key --window "$window" --clearmodifiers "$chord"
    sleep 1
    [ "$(wc -l <"$out")" -eq "$before" ] || fail "$chord printed '$(tail -n +$((before + 1)) "$out")'"
  else
    got=$(press "$chord" "$want")
    grep -qxE -- "$want" <<<"$got" || fail "$chord printed '$got', not '$want'"
  fi
done
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "PASS"
