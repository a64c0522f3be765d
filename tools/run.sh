#!/usr/bin/env bash
# Builds the program and runs it in build/, beside its assets, where the
# numbered state files are both saved and loaded. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
quor_ensure_packages $QUOR_BUILD_PACKAGES $QUOR_RUN_PACKAGES || exit 1
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUOR_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quor quor_assets
cd build
exec ./quor "$@"
