#!/usr/bin/env bash
# The committed sample data is what tools/make_samples.py makes: the
# generator is run into a fresh folder and every file is compared byte for
# byte, so a changed generator cannot ship with stale assets (or the other
# way round). $1, the program, is not needed here.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$source_dir/tools/make_samples.py" "$work"
status=0
while read -r file; do
  cmp "$work/$file" "$source_dir/assets/$file" || status=1
done < <(cd "$work" && find . -type f)
[ -f "$work/TNG00001.CSV" ] || status=1
[ $status -eq 0 ] && echo "samples: current"
exit $status
