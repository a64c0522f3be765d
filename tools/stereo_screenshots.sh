#!/usr/bin/env bash
# Screenshots of every stereo mode for docs/stereo.md: one run of the
# program on the weather stations, under a private Xvfb, stepping through
# the modes with F5 and capturing the window after each step, so every
# picture shows the same moment of the same (still) scene. Xvfb has no
# stereo buffers, so the quad-buffer mode is passed over, as on most
# desktops. Usage: tools/stereo_screenshots.sh [path/to/quor]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(readlink -f "${1:-$root/build/quor}")
[ -x "$binary" ] || { echo "no program at $binary: build it first"; exit 1; }

if [ "${QUOR_SCREENSHOT_INNER:-}" != 1 ]; then
  QUOR_SCREENSHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$0" "$binary"
fi

mkdir -p "$root/docs"
cd "$(dirname "$binary")"   # beside its assets
log=$(mktemp "${TMPDIR:-/tmp}/quor_stereo_shots.$$.XXXX")
trap 'rm -f "$log"' EXIT

"$binary" samples/stations.csv >"$log" 2>&1 &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Quor$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { kill "$pid"; echo "no window"; exit 1; }
sleep 3

for mode in mono anaglyph rows side-by-side side-by-side-half top-bottom left right; do
  sleep 0.8
  timeout 20 xwd -silent -id "$window" | convert xwd:- "$root/docs/stereo-$mode.png"
  echo "docs/stereo-$mode.png"
  xdotool key --window "$window" F5
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null || true
grep '^Stereo mode' "$log"
