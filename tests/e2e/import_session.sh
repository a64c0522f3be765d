#!/usr/bin/env bash
# Data table end to end: a data table on the command line is imported with
# the automatic mapping (its command line printed), a click on the ring of
# the wettest month prints that row's record id, shift+1 saves the scene
# with its key, and the saved table loaded into a second run has the same
# node count, the same fields (saved again, row for row) and the same key.
# $1 is the quor binary; runs on the current X display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
binary=$(readlink -f "$1")
program_folder=$(dirname "$binary")
work=$(mktemp -d)
second=$(mktemp -d)
out="$work/console.txt"
pid=""
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work" "$second"' EXIT
. "$here/lib/session.sh"

# Two sites of four months; row 7 (site B, month 3) is the wettest, so its
# ring is the one yellow ring on the viridis scale.
cat >"$work/data.csv" <<'CSV'
site,x,y,month,temp,rain
A,0,0,2,11.5,40
A,0,0,1,9.0,55
A,0,0,3,14.0,30
A,0,0,4,16.5,20
B,10,0,1,3.0,90
B,10,0,2,4.5,110
B,10,0,3,8.0,160
B,10,0,4,12.0,70
CSV

# start FOLDER FILE: runs quor in FOLDER on FILE (named from the program's
# folder, as the command line takes tables) and waits for its window.
start() {
  out="$1/console.txt"
  (cd "$1" && exec "$binary" "$(realpath --relative-to="$program_folder" "$2")" >"$out" 2>&1) &
  pid=$!
  wait_window
  wait_for_match 1 "parallax: [0-9.]*"
  sleep 1
}

key() { xdotool windowfocus "$window" 2>/dev/null; xdotool key --window "$window" "$1"; }

# save FOLDER: shift+1 writes QUOR0001.CSV and its key there.
save() {
  key shift+1
  for _ in $(seq 100); do
    [ -s "$1/QUOR0001.CSV" ] && [ -s "$1/QUOR0001.key.json" ] && break
    sleep 0.1
  done
  [ -s "$1/QUOR0001.CSV" ] || fail "shift+1 saved no QUOR0001.CSV"
  [ -s "$1/QUOR0001.key.json" ] || fail "shift+1 saved no QUOR0001.key.json"
  wait_for 1 "Done"
  sleep 0.3
}

start "$work" "$work/data.csv"
wait_for 1 "Mapping: quor import data.csv --tree site --ring month --x x --y y --size temp --color rain -o data.scene.csv"
wait_for 1 "Imported 8 rows as 10 nodes"
grep -q "^err\|^warning" "$out" && fail "the import printed an err or warning line"
key Escape    # leaves the start-up view
sleep 1.5

# The yellow ring: the yellow pixel nearest the middle of all yellow ones,
# in the middle band of the window (the legend's colour bar at the top and
# the status strip at the bottom have yellow too).
import -window "$window" "$work/shot.png" || fail "no screenshot"
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r x y < <(convert "$work/shot.png" -depth 8 rgb:- | python3 -c '
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
data = sys.stdin.buffer.read()
hits = [(i % w, i // w) for i in range(min(w * h, len(data) // 3))
        if data[3 * i] > 120 and data[3 * i + 1] > 100 and data[3 * i + 2] < 70
        and h * 0.2 < i // w < h * 0.85]
if hits:
    cx = sum(p[0] for p in hits) / len(hits)
    cy = sum(p[1] for p in hits) / len(hits)
    print(*min(hits, key=lambda p: (p[0] - cx) ** 2 + (p[1] - cy) ** 2))
' "$WIDTH" "$HEIGHT")
[ -n "${x:-}" ] || fail "no yellow ring on screen"
before_lines=$(wc -l <"$out")
xdotool mousemove --window "$window" "$x" "$y"
sleep 0.3
xdotool click 1
sleep 0.5
picked=$(tail -n +"$((before_lines + 1))" "$out" | grep -m1 -x "recordID: -\?[0-9]* " | tr -dc '0-9-')
[ "$picked" = "7" ] || fail "the click at $x,$y on the yellow ring printed record id '${picked}', not 7"

save "$work"
kill "$pid"
wait "$pid" 2>/dev/null

# A second run loads the saved scene: every row back, and the key beside it.
# (Cameras may glide between the two saves, so their rows are not compared.)
start "$second" "$work/QUOR0001.CSV"
wait_for 1 "Node Count: 17"
wait_for_match 1 "Scene key: .*QUOR0001.key.json (2 labels)"
grep -q "^err\|^warning" "$out" && fail "loading the saved scene printed an err or warning line"
save "$second"

python3 - "$work/QUOR0001.CSV" "$second/QUOR0001.CSV" <<'PY' || fail "the reloaded scene saves other fields than the first"
import csv, sys
def rows(name):
    with open(name, newline='') as f:
        table = list(csv.DictReader(f))
    return [{k: v for k, v in r.items() if k not in ('id', 'data', 'parent_id', 'child_list_id')}
            for r in table]
a, b = rows(sys.argv[1]), rows(sys.argv[2])
same = [x for x, y in zip(a, b) if x['type'] != '1' and x != y] == []
sys.exit(0 if len(a) == len(b) == 17 and same else 1)
PY
cmp -s "$work/QUOR0001.key.json" "$second/QUOR0001.key.json" || fail "the key saved again differs"
echo "PASS"
