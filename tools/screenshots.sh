#!/usr/bin/env bash
# Screenshots for the README: the start-up scene, and each sample scene added
# by its key (5, 6, 7) to a fresh start-up scene, taken under a private Xvfb
# and written to docs/ as PNG. Usage: tools/screenshots.sh [path/to/quor]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(readlink -f "${1:-$root/build/quor}")
[ -x "$binary" ] || { echo "no program at $binary: build it first"; exit 1; }

if [ "${QUOR_SCREENSHOT_INNER:-}" != 1 ]; then
  QUOR_SCREENSHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$0" "$binary"
fi

mkdir -p "$root/docs"
cd "$(dirname "$binary")"   # beside its assets

# shoot NAME [KEY]: starts the program, presses KEY once the scene is up,
# lets the scene settle, and captures the window into docs/NAME.png.
shoot() {
  local name=$1 key=${2:-} window="" pid
  ./quor >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Quor$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    kill "$pid" 2>/dev/null
    echo "no window for $name"
    return 1
  fi
  sleep 1.5
  if [ -n "$key" ]; then
    xdotool key --window "$window" "$key"
  fi
  sleep 2.5
  timeout 20 xwd -silent -id "$window" | convert xwd:- "$root/docs/$name.png"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  echo "docs/$name.png"
}

shoot startup
shoot sample_chain 5
shoot sample_array 6
shoot sample_spin 7
