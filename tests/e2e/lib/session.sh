# Shared by the whole-program scripts that drive a running quor: failing with
# its console, waiting for console lines and for its window. Sourced after the
# script has started the program with its console in $out and its process id
# in $pid; wait_window sets $window.

fail() { echo "FAIL: $*"; echo "--- console:"; cat "$out"; exit 1; }

# wait_lines GREP_FLAGS COUNT TEXT: until a line matching TEXT under grep's
# whole-line GREP_FLAGS has been printed COUNT times (10 s at most).
wait_lines() {
  for _ in $(seq 100); do
    [ "$(grep -c"$1" -- "$3" "$out")" -ge "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended waiting for '$3'"
    sleep 0.1
  done
  fail "no '$3' (x$2)"
}

# wait_for COUNT LINE: until LINE has been printed COUNT times.
wait_for() { wait_lines xF "$1" "$2"; }

# wait_for_match COUNT PATTERN: until a line matching PATTERN (a whole-line
# regular expression) has been printed COUNT times.
wait_for_match() { wait_lines x "$1" "$2"; }

# Waits for the window titled Quor (10 s at most) and sets $window to it.
wait_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Quor$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window titled Quor"
}
