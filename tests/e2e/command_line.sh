#!/usr/bin/env bash
# The command line end to end: the option forms (exit status, which stream,
# no window for a refused option), the path forms of tables given from a
# data folder (absolute, from the current folder, from the program's folder,
# missing), a refused address, and the console's copy in the state folder
# when standard output is not a terminal.
# $1 is the quor binary; runs on the current X display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
binary=$(readlink -f "$1")
program=$(dirname "$binary")
work=$(mktemp -d)
out="$work/console.txt"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"

# --- Option forms: arguments; exit status; stdout's first line; stderr's -----
usage_line="Usage: quor [--help | --version] [--] [TABLE.CSV | http(s)://ADDRESS]..."
version_line=$("$binary" --version)
forms=(
  "--help;0;$usage_line;"
  "samples/globe.csv --help;0;$usage_line;"
  "--version;0;$version_line;"
  "a.csv b.csv --version;0;$version_line;"
  "--bogus;2;;quor: unknown option --bogus"
  "a.csv -v;2;;quor: unknown option -v"
  "--version=2;2;;quor: option --version=2 takes no argument"
)
for form in "${forms[@]}"; do
  IFS=';' read -r args status stdout_line stderr_line <<<"$form"
  # shellcheck disable=SC2086
  timeout 10 "$binary" $args >"$work/stdout" 2>"$work/stderr"
  got=$?
  [ "$got" -eq "$status" ] || { echo "FAIL: '$args' exited $got, not $status"; exit 1; }
  [ "$(head -1 "$work/stdout")" = "$stdout_line" ] || { echo "FAIL: '$args' stdout: $(head -3 "$work/stdout")"; exit 1; }
  [ "$(head -1 "$work/stderr")" = "$stderr_line" ] || { echo "FAIL: '$args' stderr: $(head -3 "$work/stderr")"; exit 1; }
  if [ "$status" -eq 2 ]; then
    grep -qxF "$usage_line" "$work/stderr" || { echo "FAIL: '$args' printed no usage"; exit 1; }
  fi
done
[ -e "$XDG_STATE_HOME" ] && { echo "FAIL: an option run started a console log"; exit 1; }

# --- Path forms, from a data folder ------------------------------------------
data="$work/data"
mkdir -p "$data/sub"
cp "$program/samples/stations.csv" "$work/absolute.csv"
cp "$program/samples/globe.csv" "$data/sub/here.csv"
cd "$data"
"$binary" "$work/absolute.csv" sub/here.csv samples/waves.csv missing.csv "http:foo" -- -x.csv >"$out" 2>&1 &
pid=$!
. "$here/lib/session.sh"
wait_window
wait_for_match 1 "Cannot open -x.csv .*"
wait_for 3 "Done"
for opened in "$work/absolute.csv" "$data/sub/here.csv" "$program/samples/waves.csv" "$program/missing.csv"; do
  grep -qxF "Open File: $opened" "$out" || fail "no 'Open File: $opened'"
done
wait_for 1 "Cannot open missing.csv (looked for $data/missing.csv, then $program/missing.csv)"
wait_for 1 "address is not http:// or https:// with a valid host, keeping http://records.example.org/id.html"
# The line naming the file comes right after the cannot-open line.
grep -A1 -xF "err 4288 - cannot open file " "$out" | grep -c "^Cannot open " | grep -qx 2 \
  || fail "a cannot-open line without the line naming its file"

# --- The console's copy: the same bytes in the state folder ------------------
kill "$pid"
wait "$pid" 2>/dev/null
pid=""
cmp "$out" "$XDG_STATE_HOME/quor/quor.log" || fail "the console log differs from the console"
echo "PASS"
