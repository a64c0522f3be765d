#!/usr/bin/env bash
# A new user's first minutes, scripted: starts the program with the README's
# run command and a sample table, presses P to play the channel file, takes
# two screenshots a few seconds apart (docs/sample.png, docs/sample-later.png),
# saves with shift+1 and loads with 1, and checks the console on the way.
# Runs on the current display, or under a private Xvfb when there is none.
# Usage: bash tools/user_session.sh [TABLE]   (default samples/stations.csv)
set -uo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QUOR_SESSION_DISPLAY:-}" ]; then
  QUOR_SESSION_DISPLAY=1 exec tools/with_display.sh bash "$0" "$@"
fi
table=${1:-samples/stations.csv}
work=$(mktemp -d)
console="$work/console.log"
state_file=build/QUOR0001.CSV
pid=""

# The session saves slot 1 beside the program: keep the user's own copy.
[ -e "$state_file" ] && cp -p "$state_file" "$work/QUOR0001.CSV.saved"
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -f "$state_file"
  [ -e "$work/QUOR0001.CSV.saved" ] && cp -p "$work/QUOR0001.CSV.saved" "$state_file"
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo "--- $*"; }

# Waits up to $2 tenths of a second for the console to hold text $1.
wait_for() {
  for _ in $(seq "$2"); do
    grep -qF -- "$1" "$console" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

key() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$1"
}

step "bash tools/run.sh $table"
bash tools/run.sh "$table" >"$console" 2>&1 &
pid=$!
window=""
for _ in $(seq 3000); do   # the first run builds the program
  kill -0 "$pid" 2>/dev/null || break
  window=$(xdotool search --onlyvisible --name '^Quor$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  fail "no Quor window"
  tail -20 "$console"
  exit 1
fi
wait_for "Node Count:" 100 || fail "the table did not load: $(tail -3 "$console")"
sleep 1

step "P: play the channel file"
key p
wait_for "Sample Count: 1448" 50 || fail "the channel file did not load"
sleep 3
mkdir -p docs
import -window "$window" docs/sample.png || fail "first screenshot"
sleep 3
import -window "$window" docs/sample-later.png || fail "second screenshot"
changed=$(compare -metric AE docs/sample.png docs/sample-later.png null: 2>&1 | cut -d' ' -f1)
echo "pixels changed between the screenshots: $changed"
[ "${changed%.*}" -gt 1000 ] 2>/dev/null || fail "nothing moved between the screenshots ($changed)"

step "shift+1: save"
rm -f "$state_file"
key shift+1
wait_for "Save File: QUOR0001.CSV" 50 || fail "no save line"
wait_for "Bytes Written:" 50 || fail "nothing written"
[ -s "$state_file" ] || fail "no $state_file"
rows=$(($(wc -l <"$state_file") - 1))
echo "saved $rows nodes"

step "1: load"
loads_before=$(grep -c "Node Count:" "$console")
key 1
for _ in $(seq 50); do
  [ "$(grep -c "Node Count:" "$console")" -gt "$loads_before" ] && break
  sleep 0.1
done
[ "$(grep -c "Node Count:" "$console")" -gt "$loads_before" ] || fail "slot 1 did not load"
grep -F "Node Count:" "$console" | tail -1
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended"

problems=$(grep -Ei '\berr\b|error|warning' "$console" | grep -v "^gmake\|^make\|^\[" | head -5)
[ -z "$problems" ] || fail "console problems: $problems"

if [ $failures -ne 0 ]; then
  echo "--- console (last lines)"
  tail -30 "$console"
  exit 1
fi
echo "user session: ok (docs/sample.png, docs/sample-later.png)"
