#!/usr/bin/env bash
# Builds everything with warnings as errors and passes every test: the
# regular build, then the whole suite again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
quor_ensure_packages $QUOR_BUILD_PACKAGES $QUOR_RUN_PACKAGES $QUOR_TEST_PACKAGES || exit 1
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_WERROR=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUOR_WERROR=ON -DQUOR_SANITIZE=ON -DQUOR_BENCH=OFF
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")
