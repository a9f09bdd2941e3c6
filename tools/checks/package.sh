#!/bin/sh
# Builds the Debian package from the build directory, checks its declared
# runtime dependencies, unpacks it into a scratch root and runs programs
# from there.
# Argument: the build directory.
set -u
build=$(realpath "${1:-build}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fails=0
check() {
  name=$1; shift
  if "$@"; then echo "ok   - $name"; else echo "FAIL - $name"; fails=$((fails + 1)); fi
}

if ! (cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"; echo "FAIL - cpack -G DEB"; exit 1
fi
deb=$(ls "$scratch"/out/mola_*.deb 2>/dev/null | head -n 1)
check "a .deb is made" test -s "$deb"
[ -s "$deb" ] || exit 1
dpkg-deb -f "$deb" Depends >"$scratch/depends"
for lib in libc6 libstdc++6 libtinfo6; do
  check "depends on $lib" grep -q "$lib" "$scratch/depends"
done
check "unpacks" dpkg-deb -x "$deb" "$scratch/root"
r=$scratch/root/usr
check "kr710-sim --help runs" sh -c "'$r/bin/kr710-sim' --help | grep -q '^usage: kr710-sim'"
check "mola --version runs" sh -c "'$r/bin/mola' --version </dev/null | grep -qx 'mola 1.00'"
if [ -e "$r/bin/mola-cli" ]; then
  check "mola-cli --version runs" sh -c "'$r/bin/mola-cli' --version >/dev/null"
fi
# Hardened as a distribution builds: relro, bind-now, stack protector and
# fortified calls (a packager's own flags may differ; ours are the default).
if [ -z "${CXXFLAGS:-}${LDFLAGS:-}" ]; then
  m=$r/bin/mola
  check "mola: relro" sh -c "readelf -lW '$m' | grep -q GNU_RELRO"
  check "mola: bind-now" sh -c "readelf -dW '$m' | grep -q 'BIND_NOW\|FLAGS_1.*NOW'"
  check "mola: stack protector" sh -c "readelf -sW --dyn-syms '$m' | grep -q __stack_chk_fail"
  check "mola: fortified calls" sh -c "readelf -sW --dyn-syms '$m' | grep -q '__[a-z]*_chk'"
fi
check "help file packed" test -s "$r/share/mola/MOLA.HLP"
check "man pages packed, compressed" test -s "$r/share/man/man1/mola.1.gz"
# lintian, where it is installed (the test command installs it): no errors.
if command -v lintian >/dev/null 2>&1; then
  lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1
  cat "$scratch/lintian.txt"
  check "lintian finds no error" sh -c "! grep -q '^E:' '$scratch/lintian.txt'"
else
  echo "skip - lintian is not installed"
fi
if [ "$fails" -eq 0 ]; then echo "package checks passed"; exit 0; fi
echo "$fails package checks failed"; exit 1
