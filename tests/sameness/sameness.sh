#!/usr/bin/env bash
# Runs the recorded session (session.cpp) in an empty folder of its own and
# holds its output, byte for byte, against the recording. The program's folder
# is the one line that names a path: it is written as PROGRAM_DIR/.
# Usage: sameness.sh SESSION_PROGRAM ORPHAN_TABLE RECORDING
set -euo pipefail
program=$1
orphans=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
recording=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/quor_sameness_$$.XXXXXX")
trap 'rm -rf "$work"' EXIT
program_dir=$(cd "$(dirname "$program")" && pwd)/
mkdir "$work/run"
(cd "$work/run" && "$program" "$orphans" > "$work/output.raw")
# Byte-exact substitution of the folder (sed would read it as a pattern).
python3 - "$work/output.raw" "$work/output" "$program_dir" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read().replace(sys.argv[3].encode(), b'PROGRAM_DIR/')
open(sys.argv[2], 'wb').write(data)
PY
if ! cmp -s "$work/output" "$recording"; then
  echo "the session's output differs from the recording $recording:"
  diff -a "$recording" "$work/output" | head -40
  exit 1
fi
echo "session output matches the recording ($(wc -c < "$recording") bytes)"
