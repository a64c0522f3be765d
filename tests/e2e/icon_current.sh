#!/usr/bin/env bash
# The desktop icon assets/quor.png is what tools/make_assets.py makes: the
# generator writes it into a fresh folder and the two are compared byte for
# byte, so the icon cannot go stale against its generator. $1 is not needed.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$source_dir/tools/make_assets.py" --icon "$work" >/dev/null
cmp "$work/quor.png" "$source_dir/assets/quor.png"
# A 128 x 128 PNG with alpha: signature, then IHDR width, height, depth 8, type 6.
[ "$(head -c 26 "$source_dir/assets/quor.png" | od -An -tx1 | tr -d ' \n')" = \
  "89504e470d0a1a0a0000000d4948445200000080000000800806" ] || { echo "not a 128x128 RGBA PNG"; exit 1; }
echo "icon: current"
