#!/usr/bin/env bash
# Builds everything with warnings as errors and passes every test: the
# regular build, then the whole suite again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
quor_ensure_packages $QUOR_BUILD_PACKAGES $QUOR_RUN_PACKAGES $QUOR_TEST_PACKAGES || exit 1
jobs=$(nproc)

# build/ is shared with tools/run.sh, which turns the tests and benchmarks
# off there: turn them on again, and let an empty test list fail.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_WERROR=ON -DBUILD_TESTING=ON -DQUOR_BENCH=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure --no-tests=error -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUOR_WERROR=ON -DQUOR_SANITIZE=ON -DQUOR_BENCH=OFF -DBUILD_TESTING=ON
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --output-on-failure --no-tests=error -j"$jobs")

# libFuzzer targets for the table reader, the channel parser and the data
# table reader with the import, about a
# minute each (QUOR_FUZZ_SECONDS). Keep any crash input under tests/fuzz/
# as a regression case; the core tests replay every file there.
fuzz_seconds=${QUOR_FUZZ_SECONDS:-60}
cmake -S fuzz -B build-fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-fuzz -j"$jobs"
for target in table_reader channel_parse data_reader; do
  mkdir -p "build-fuzz/corpus/$target"
  build-fuzz/${target}_fuzz -max_total_time="$fuzz_seconds" -max_len=16384 -artifact_prefix=build-fuzz/ \
    "build-fuzz/corpus/$target" "tests/fuzz/$target"
done
