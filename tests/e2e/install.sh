#!/usr/bin/env bash
# Install test: `cmake --install` into a fresh folder whose name needs
# quoting, then checks that the folder is self-contained (program, every
# asset, launcher, desktop entry), that the launcher runs the program in its
# own folder from anywhere, and that the installed program really starts
# there: --version, and a window whose shift+1 writes QUOR0001.CSV into the
# folder. $1 is the built program; its folder is the build tree.
set -uo pipefail
quor=$(readlink -f "$1")
build=$(dirname "$quor")
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
prefix="$work/Quor \$HOME's copy"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }

# --- Layout ---------------------------------------------------------------
[ -x "$prefix/quor" ] || fail "no program in the folder"
[ -x "$prefix/quor.sh" ] || fail "no launcher in the folder"
[ -f "$prefix/quor.desktop" ] || fail "no desktop entry in the folder"
(cd "$source_dir/assets" && find . -type f) | while read -r asset; do
  cmp -s "$source_dir/assets/$asset" "$prefix/$asset" || echo "asset $asset"
done >"$work/assets.diff"
[ -s "$work/assets.diff" ] && fail "assets missing or different: $(tr '\n' ' ' <"$work/assets.diff")"
for sample in TNG00001.CSV samples/stations.csv samples/globe.csv samples/waves.csv; do
  [ -f "$prefix/$sample" ] || fail "no $sample"
done
# Nothing in the folder may lean on the build tree.
if ldd "$prefix/quor" | grep -q "not found\|$build"; then fail "program needs the build tree"; fi

# --- Desktop entry: Exec runs the launcher, Path is the folder ------------
/usr/bin/python3 - "$prefix/quor.desktop" "$prefix" <<'EOF' || fail "desktop entry"
import sys
entry, prefix = sys.argv[1], sys.argv[2]
keys = dict(line.rstrip("\n").split("=", 1) for line in open(entry) if "=" in line)
def unstring(value):        # the string escape of every desktop entry value
    return value.replace("\\\\", "\\")
exec_value = unstring(keys["Exec"])
# The launcher as one quoted argument, then %F: the files the entry opens.
assert exec_value.startswith('"') and exec_value.endswith('" %F'), exec_value
out, i, quoted = "", 0, exec_value[1:-4]
while i < len(quoted):      # the quoting of one Exec argument
    if quoted[i] == "\\":
        i += 1
    out += quoted[i]
    i += 1
out = out.replace("%%", "%")
assert out == prefix + "/quor.sh", (out, prefix)
assert unstring(keys["Path"]) == prefix, keys["Path"]
assert keys["Type"] == "Application" and keys["Name"] == "Quor"
icon = unstring(keys["Icon"])
assert icon == prefix + "/quor.png", icon
assert open(icon, "rb").read(8) == b"\x89PNG\r\n\x1a\n", icon
assert "text/csv" in keys["MimeType"].split(";"), keys["MimeType"]
EOF

# --- Launcher: folder and arguments, with a stand-in program ---------------
mv "$prefix/quor" "$prefix/quor.real"
printf '#!/bin/sh\npwd\nfor a in "$@"; do echo "[$a]"; done\n' >"$prefix/quor"
chmod +x "$prefix/quor"
ln -s "$prefix/quor.sh" "$work/linked-launcher"
for launcher in "$prefix/quor.sh" "$work/linked-launcher"; do
  got=$(cd / && "$launcher" "samples/globe.csv" "two words" "http://example.org/id.html")
  want=$(printf '%s\n[samples/globe.csv]\n[two words]\n[http://example.org/id.html]' "$prefix")
  [ "$got" = "$want" ] || fail "launcher $launcher ran: $got"
done
# Path forms from a data folder: what names a file there is passed on as an
# absolute path; options, addresses, absolute paths and names that are not
# there (the program's own samples) are passed on as they are.
data="$work/data \$dir"
mkdir -p "$data/sub"
touch "$data/my table.csv" "$data/sub/t.csv" "$data/-dash.csv" "$data/--help"
ln -s nowhere "$data/dangling.csv"
forms=(
  "my table.csv|$data/my table.csv"
  "sub/t.csv|$data/sub/t.csv"
  "./sub/t.csv|$data/./sub/t.csv"
  "dangling.csv|$data/dangling.csv"
  "samples/globe.csv|samples/globe.csv"
  "missing.csv|missing.csv"
  "/etc/hostname|/etc/hostname"
  "http://example.org/{id}|http://example.org/{id}"
  "-dash.csv|-dash.csv"
  "--help|--help"
  "--|--"
  "-dash.csv|$data/-dash.csv"
  "--help|$data/--help"
)
args=() want=""
for form in "${forms[@]}"; do
  args+=("${form%%|*}")
  want+="[${form#*|}]"
done
got=$(cd "$data" && "$prefix/quor.sh" "${args[@]}" | tail -n +2 | tr -d '\n')
[ "$got" = "$want" ] || fail "launcher path forms: got $got, want $want"
mv "$prefix/quor.real" "$prefix/quor"

# --- The installed program, started from elsewhere ------------------------
got=$(cd / && timeout 10 "$prefix/quor.sh" --version </dev/null 2>&1)
status=$?
[ $status -eq 0 ] || fail "--version exited $status"
case "$got" in *"$version"*) ;; *) fail "--version printed: $got" ;; esac

cp "$prefix/samples/waves.csv" "$data/my table.csv"
(cd "$data" && exec "$prefix/quor.sh" samples/globe.csv "my table.csv" >"$work/run.log" 2>&1) &
pid=$!
window=""
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  window=$(xdotool search --onlyvisible --name '^Quor' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  fail "no window from the installed program"
else
  [ "$(readlink -f /proc/$pid/cwd)" = "$(readlink -f "$prefix")" ] || fail "program not running in its folder"
  [ "$(readlink -f /proc/$pid/exe)" = "$(readlink -f "$prefix/quor")" ] || fail "launcher ran another program"
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 1
  xdotool key --clearmodifiers shift+1
  for _ in $(seq 50); do [ -s "$prefix/QUOR0001.CSV" ] && break; sleep 0.1; done
  [ -s "$prefix/QUOR0001.CSV" ] || fail "shift+1 wrote no QUOR0001.CSV in the folder"
  # Keys can be handled before the first frame loads the tables: wait for
  # both loads (and the save) to finish.
  for _ in $(seq 200); do
    grep -qxF "Open File: $data/my table.csv" "$work/run.log" && [ "$(grep -cx "Done" "$work/run.log")" -ge 3 ] && break
    sleep 0.1
  done
  grep -qxF "Open File: $data/my table.csv" "$work/run.log" || fail "the table in the data folder was not opened"
  grep -Eiq "\berr\b|error|warning" "$work/run.log" && fail "console: $(grep -Ei "\berr\b|error|warning" "$work/run.log" | head -3)"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=""

[ $failures -eq 0 ] || { echo "--- program console:"; head -40 "$work/run.log" 2>/dev/null; exit 1; }
echo "install: ok"
