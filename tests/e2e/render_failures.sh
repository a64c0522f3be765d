#!/usr/bin/env bash
# `quor render` failures, with no X display: each case exits non-zero with
# exactly one line on stderr that says what was wrong, and leaves no file
# behind. $1 is the quor binary.
set -u
binary=$(readlink -f "$1")
work=$(mktemp -d "/tmp/quor-e2e-render-failures-$$-XXXX")
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$binary")"
status=0

# expect EXIT LINE ARGS...: the command's status and its one stderr line.
expect() {
  local want_status=$1 want_line=$2
  shift 2
  local got_status
  env -u DISPLAY "$binary" render "$@" >"$work/stdout" 2>"$work/stderr"
  got_status=$?
  if [ "$got_status" -ne "$want_status" ] || [ "$(cat "$work/stderr")" != "$want_line" ] ||
     [ "$(wc -l <"$work/stderr")" -ne 1 ]; then
    echo "FAIL: quor render $*"
    echo "  status $got_status (want $want_status), stderr:"
    sed 's/^/    /' "$work/stderr"
    echo "  want: $want_line"
    status=1
  fi
}

expect 2 "quor render: unknown option '--colour' (quor render --help lists them)" \
  samples/stations.csv --colour red
expect 2 "quor render: bad value 'big' for --size" samples/stations.csv --size big
expect 1 "quor render: no scene: cannot open '$work/none.csv': No such file or directory (looked for $work/none.csv)" \
  "$work/none.csv"
expect 1 "quor render: no scene: cannot open 'none.csv': No such file or directory (looked for $PWD/none.csv, then $PWD/none.csv)" \
  none.csv
printf 'this is not,a node table\r\n1,2,3\r\n' >"$work/text.csv"
expect 1 "quor render: no scene: nothing in '$work/text.csv' loads as a node table" "$work/text.csv"
# A folder is no regular file: refused at the open, as a pipe would be.
expect 1 "quor render: no scene: cannot open '$work': Is a directory (looked for $work)" "$work"
expect 1 "quor render: no channels: cannot open '$work/none.csv': No such file or directory (looked for $work/none.csv)" \
  samples/stations.csv --channels "$work/none.csv"
expect 1 "quor render: cannot create a file in $work/missing: No such file or directory" \
  samples/stations.csv --size 64x48 -o "$work/missing/x.png"
mkdir "$work/taken.png"
expect 1 "quor render: cannot write $work/taken.png: Is a directory" samples/stations.csv --size 64x48 \
  -o "$work/taken.png"
expect 1 "quor render: size 20000x100 is past this renderer's limit of 16384x16384" \
  samples/stations.csv --size 20000x100 -o "$work/big.png"
expect 1 "quor render: no camera 9: the scene has 5 (0 to 4)" samples/stations.csv --size 64x48 --camera 9 \
  -o "$work/cam.png"
# The separation's top follows the display model, read after the options.
expect 2 "quor render: bad value '9' for --separation: from 0 to 6.21 for this display" samples/stations.csv \
  --size 64x48 --stereo rows --separation 9 -o "$work/far.png"
expect 1 "quor render: ffmpeg failed (status 1) writing $work/film.nosuchformat: $work/film.nosuchformat: Invalid argument" samples/stations.csv \
  --size 64x48 --frames 2 --movie "$work/film.nosuchformat"

left=$(find "$work" -mindepth 1 -not -name stdout -not -name stderr -not -name taken.png -not -name text.csv)
[ -z "$left" ] || { echo "FAIL: files left behind: $left"; status=1; }
[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
