#!/bin/sh
# Sets up everything on a fresh Debian 12 machine, builds mola and starts it
# in the scratch directory run/ on a demonstration set-up.  The build shows
# one progress line; its output goes to build/setup.log, shown only when
# something fails.
set -e
cd "$(dirname "$0")/.."
mkdir -p build
log=build/setup.log
: >"$log"

fail() {
  printf '\n' >&2
  tail -n 60 "$log" >&2
  printf '%s failed; the whole log is in %s\n' "$1" "$log" >&2
  exit 1
}

printf 'Checking what the build needs (installing what is missing)...\n'
( . tools/install-deps.sh ) >>"$log" 2>&1 </dev/null || fail "Installing the build tools"

printf 'Configuring...\n'
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLA_TESTS=OFF >>"$log" 2>&1 || fail "Configuring"

# The build's own [ nn%] lines become one line that is rewritten in place.
status=build/setup.status
{ cmake --build build -j"$(nproc)" 2>&1; echo $? >"$status"; } | tee -a "$log" |
  awk '/^\[ *[0-9]+%\]/ { p = $0; sub(/\].*/, "", p); sub(/^\[ */, "", p); printf "\rBuilding... %s ", p; fflush() }
       END { printf "\n" }'
[ "$(cat "$status")" = 0 ] || fail "Building"
rm -f "$status"

mkdir -p run
if [ ! -f run/DEFAULTV.K71 ]; then
  build/tools/demo-image/mola-demo run/DEFAULTV.K71 >>"$log" 2>&1 || fail "Making the demonstration set-up"
fi
cp -f help/MOLA.HLP run/
cd run
exec ../build/app/mola "$@"
