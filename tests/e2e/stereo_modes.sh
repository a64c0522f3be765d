#!/usr/bin/env bash
# Stereo modes and the head tracker end to end: the mode named at start is
# announced, F5 and shift+F5 step through the modes, F6 scales the depth, and
# the UDP tracker listens on its loopback port and reports a bad datagram;
# after Esc, on the plain view, a mode change says it is not shown there.
# $1 is the quor binary; runs on the current X display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
binary=$(readlink -f "$1")
out=$(mktemp)
port=$((20000 + $$ % 30000))
cd "$(dirname "$binary")"    # beside its assets
QUOR_STEREO_MODE=side-by-side-half QUOR_TRACKER_SOURCE="udp:$port" "$binary" >"$out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -f "$out"' EXIT

. "$here/lib/session.sh"
wait_window
wait_for 1 "Head tracker listening on udp:127.0.0.1:$port"
wait_for 1 "Stereo mode: side-by-side (half width)"
wait_for 1 "parallax: 242.068954"

key() { xdotool windowfocus "$window" 2>/dev/null; xdotool key --window "$window" "$1"; }
key F5
wait_for 1 "Stereo mode: top-bottom"
key shift+F5
wait_for 2 "Stereo mode: side-by-side (half width)"
key F6
wait_for_match 1 "Stereo separation: x1\.50, [0-9]* px at infinity"

python3 - "$port" <<'PY' || fail "could not send to the tracker port"
import socket, struct, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.sendto(struct.pack("<6d", 1, 2, 3, 4, 5, 6)[:47], ("127.0.0.1", int(sys.argv[1])))
PY
wait_for 1 "Head tracker udp:127.0.0.1:$port: dropped 1 datagram (1 of the wrong size, 0 not finite, 0 out of range), 1 since the start"

# After Esc the plain view draws one image: a mode change says so.
key Escape
wait_for 1 "Exit FullScreen"
key F5
wait_for 2 "Stereo mode: top-bottom"
wait_for 1 "Stereo modes show on the start-up view only; after Esc the window shows one image"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "PASS"
