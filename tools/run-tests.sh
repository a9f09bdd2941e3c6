#!/bin/sh
# Builds and runs every test.  With MOLA_SANITIZE=1 a second build runs the
# tests under AddressSanitizer and UndefinedBehaviorSanitizer; with
# MOLA_FUZZ_SECONDS=N the fuzz targets run for N seconds each.
set -e
cd "$(dirname "$0")/.."
. tools/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
if [ "${MOLA_SANITIZE:-0}" = 1 ]; then
  cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DMOLA_SANITIZE=ON >/dev/null
  cmake --build build-san -j"$jobs"
  (cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs" -LE e2e)
fi
if [ -n "${MOLA_FUZZ_SECONDS:-}" ]; then
  CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLA_FUZZ=ON -DMOLA_TESTS=ON >/dev/null
  cmake --build build-fuzz -j"$jobs"
  for f in build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    mkdir -p "build-fuzz/corpus/$(basename "$f")"
    "$f" -max_total_time="$MOLA_FUZZ_SECONDS" -print_final_stats=0 "build-fuzz/corpus/$(basename "$f")"
  done
fi
