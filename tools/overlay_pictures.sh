#!/usr/bin/env bash
# Pictures of the on-screen text for the README: the sample stations with
# labels and legend, and the help, at 640 x 480 and at 1920 x 1080, taken
# under a private Xvfb and written to docs/ as PNG.
# Usage: tools/overlay_pictures.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
[ -x "$build/overlay_pictures" ] || { echo "no $build/overlay_pictures: build it first"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quor-pictures-$$-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$build"   # beside its assets
shoot() {  # NAME WIDTH HEIGHT MODE
  xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" \
    ./overlay_pictures "$work/$1.ppm" "$2" "$3" "$4" >/dev/null
  convert "$work/$1.ppm" "$root/docs/$1.png"
  echo "docs/$1.png"
}
shoot overlay-labels-legend 640 480 labels
shoot overlay-labels-legend-full 1920 1080 labels
shoot overlay-help 640 480 help
shoot overlay-help-full 1920 1080 help
