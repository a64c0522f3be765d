#!/usr/bin/env bash
# Screenshots for the README: the start-up scene from the home camera, and
# each sample scene (keys 5, 6, 7) added to a fresh start-up scene, the chain
# and the array seen from the front preset camera (C three times) moved a
# little closer or higher, taken under a private Xvfb and written to docs/
# as PNG. The moves are timed key holds, so a much faster or slower GL
# changes how far they go. Usage: tools/screenshots.sh [path/to/quor]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(readlink -f "${1:-$root/build/quor}")
[ -x "$binary" ] || { echo "no program at $binary: build it first"; exit 1; }

if [ "${QUOR_SCREENSHOT_INNER:-}" != 1 ]; then
  QUOR_SCREENSHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$0" "$binary"
fi

mkdir -p "$root/docs"
cd "$(dirname "$binary")"   # beside its assets

# shoot NAME STEP...: starts the program, runs the steps once the scene is
# up, lets it settle and captures the window into docs/NAME.png. A step is a
# key to press, hold:KEY:SECONDS to hold a key down, or wait:SECONDS.
shoot() {
  local name=$1 window="" pid step key
  shift
  "$binary" >/dev/null 2>&1 &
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
  for step in "$@"; do
    case $step in
      wait:*) sleep "${step#wait:}" ;;
      hold:*)
        key=${step#hold:}
        xdotool keydown --window "$window" "${key%:*}"
        sleep "${key##*:}"
        xdotool keyup --window "$window" "${key%:*}" ;;
      *) xdotool key --window "$window" "$step"; sleep 0.3 ;;
    esac
  done
  sleep 2
  timeout 20 xwd -silent -id "$window" | convert xwd:- "$root/docs/$name.png"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  echo "docs/$name.png"
}

shoot startup
shoot sample_chain 5 c c c hold:shift+w:0.5
shoot sample_array 6 c c c hold:shift+e:0.3
shoot sample_spin 7
