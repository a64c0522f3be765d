#!/usr/bin/env bash
# Mouse end to end: N makes a pin, a left click on it prints its id, a left
# drag moves it, and shift+1 saves a table in which the picked node has
# moved.
# $1 is the quor binary; runs on the current X display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
binary=$(readlink -f "$1")
work=$(mktemp -d)
out="$work/console.txt"
cd "$work"    # the state file is saved in the working folder
"$binary" >"$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

. "$here/lib/session.sh"
wait_window
# The stereo path is live from the start; its context prints this last.
wait_for_match 1 "parallax: [0-9.]*"
sleep 1

key() { xdotool windowfocus "$window" 2>/dev/null; xdotool key --window "$window" "$1"; }

# save NAME: shift+1 writes QUOR0001.CSV; keep a copy as NAME.
save() {
  rm -f QUOR0001.CSV
  key shift+1
  for _ in $(seq 100); do
    [ -s QUOR0001.CSV ] && break
    sleep 0.1
  done
  [ -s QUOR0001.CSV ] || fail "shift+1 saved no QUOR0001.CSV"
  sleep 0.3
  cp QUOR0001.CSV "$1"
}

key n
wait_for_match 1 "New pin id: [0-9]*   branchLevel: 0"

# N aims the camera's orbit at the new pin's head and the camera glides
# there: once two screenshots a moment apart agree, it has arrived and the
# head sits in the middle of the window.
settled=""
import -window "$window" shot.ppm || fail "no screenshot"
for _ in $(seq 40); do
  sleep 0.5
  mv shot.ppm last.ppm
  import -window "$window" shot.ppm || fail "no screenshot"
  cmp -s shot.ppm last.ppm && { settled=1; break; }
done
[ -n "$settled" ] || fail "the view never came to rest"
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$((WIDTH / 2))
y=$((HEIGHT / 2))

save before.csv

xdotool mousemove --window "$window" "$x" "$y"
sleep 0.3
before_lines=$(wc -l <"$out")
xdotool mousedown 1
sleep 0.3
picked=$(tail -n +"$((before_lines + 1))" "$out" | grep -m1 -x "id: [0-9]* " | tr -dc '0-9')
[ -n "$picked" ] || { xdotool mouseup 1; fail "the click at $x,$y picked no node"; }
for _ in $(seq 25); do
  xdotool mousemove_relative -- 6 2
  sleep 0.04
done
xdotool mouseup 1
sleep 1    # the smoothed motion coasts for a few frames

save after.csv

python3 - "$picked" <<'PY' || fail "the saved table does not show node $picked moved"
import csv, sys
picked = sys.argv[1]
def row(name):
    with open(name, newline='') as f:
        for r in csv.DictReader(f):
            if r['id'] == picked:
                return r
    sys.exit(f'no row for id {picked} in {name}')
a, b = row('before.csv'), row('after.csv')
moved = [c for c in ('translate_x', 'translate_y', 'translate_z') if abs(float(a[c]) - float(b[c])) > 1e-3]
print('node', picked, 'moved in', moved or 'nothing',
      [(a[c], b[c]) for c in ('translate_x', 'translate_y', 'translate_z')])
sys.exit(0 if moved else 1)
PY
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "PASS"
