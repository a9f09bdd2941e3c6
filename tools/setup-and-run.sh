#!/bin/sh
# Sets up everything on a fresh Debian 12 machine, builds mola and starts it
# in the scratch directory run/ on a demonstration set-up.
set -e
cd "$(dirname "$0")/.."
. tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
mkdir -p run
if [ ! -f run/DEFAULTV.K71 ]; then
  build/tools/demo-image/mola-demo run/DEFAULTV.K71
fi
cp -f help/MOLA.HLP run/
cd run
exec ../build/app/mola "$@"
