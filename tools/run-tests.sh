#!/bin/sh
# Builds and runs every test.  With MOLA_SANITIZE=1 a second build runs the
# tests under AddressSanitizer and UndefinedBehaviorSanitizer; with
# MOLA_FUZZ_SECONDS=N the fuzz targets run for N seconds each;
# MOLA_BUILD_TYPE chooses the main build's type (RelWithDebInfo).
set -e
cd "$(dirname "$0")/.."
MOLA_DEPS=test . tools/install-deps.sh
sh tools/checks/layers.sh
sh tools/checks/safe_create.sh
sh tools/checks/format.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE="${MOLA_BUILD_TYPE:-RelWithDebInfo}" -DMOLA_WERROR=ON -DMOLA_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
sh tools/checks/install.sh build
sh tools/checks/package.sh build
if [ "${MOLA_SANITIZE:-0}" = 1 ]; then
  cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DMOLA_SANITIZE=ON -DMOLA_WERROR=ON -DMOLA_TESTS=ON >/dev/null
  cmake --build build-san -j"$jobs"
  (cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs" -LE e2e)
fi
if [ -n "${MOLA_FUZZ_SECONDS:-}" ]; then
  CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLA_FUZZ=ON -DMOLA_WERROR=ON -DMOLA_TESTS=ON >/dev/null
  targets=$(cmake --build build-fuzz --target help | sed -n 's/^\.\.\. \(fuzz_[a-z_]*\).*/\1/p')
  for t in $targets; do cmake --build build-fuzz -j"$jobs" --target "$t"; done
  for t in $targets; do
    f=build-fuzz/tests/fuzz/$t
    mkdir -p "build-fuzz/corpus/$t"
    if "$f" -max_total_time="$MOLA_FUZZ_SECONDS" "build-fuzz/corpus/$t" >"build-fuzz/$t.log" 2>&1; then
      echo "fuzz $t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "build-fuzz/$t.log"), no failure"
    else
      tail -n 60 "build-fuzz/$t.log"
      echo "fuzz $t: FAILED"
      exit 1
    fi
  done
fi
