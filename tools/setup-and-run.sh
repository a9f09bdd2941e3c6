#!/bin/sh
# Sets up everything on a fresh Debian 12 machine, builds and starts mola.
set -e
cd "$(dirname "$0")/.."
. tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/app/mola ]; then
  mkdir -p run
  [ -x build/tools/demo-image/mola-demo ] && [ ! -f run/DEFAULTV.K71 ] && build/tools/demo-image/mola-demo run/DEFAULTV.K71
  [ -f help/MOLA.HLP ] && cp -f help/MOLA.HLP run/
  cd run && exec ../build/app/mola
else
  exec build/tools/mola-keys/mola-keys
fi
