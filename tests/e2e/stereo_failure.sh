#!/usr/bin/env bash
# Failed stereo start-up end to end: with the stereo library's test switch
# set, the program ends with exit status -1 (255), prints no error on the
# console and leaves the reason in HeadTracking.log.
# $1 is the quor binary; runs on the current X display.
set -u
binary=$(readlink -f "$1")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp -r "$(dirname "$binary")"/quormaps "$(dirname "$binary")"/*.bmp "$folder"/ 2>/dev/null
cd "$folder"

fail() { echo "FAIL: $*"; echo "--- console:"; cat console.txt; echo "--- log:"; cat HeadTracking.log; exit 1; }

QUOR_STEREO_FAIL_INIT=1 timeout 20 "$binary" >console.txt 2>&1
status=$?
[ "$status" -eq 255 ] || fail "exit status $status, not 255"

grep -q "System Ready..." console.txt || fail "the window start-up did not run"
grep -qiE "error|failed|synchroni|StereoLevel" console.txt && fail "a stereo line reached the console"

# Time, entry type, type name, message: one entry a line.
expected=("2 info HeadTracking startup."
          "0 error Failed to synchronize the left and right frame."
          "2 info Error synchronizing eyes.")
mapfile -t lines < <(sed -E 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} +//; s/ +/ /g' HeadTracking.log)
[ "${#lines[@]}" -eq 3 ] || fail "${#lines[@]} log lines, not 3"
for i in 0 1 2; do
  [ "${lines[$i]}" = "${expected[$i]}" ] || fail "log line $((i + 1)): '${lines[$i]}'"
done
echo "PASS"
