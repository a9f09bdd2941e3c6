#!/bin/sh
# The programs as a script meets them: no terminal, --help, --version and
# options they do not know.
# Usage: shell_programs_e2e.sh <mola> <mola-demo> <kr710-sim> <mola-keys>
set -u
MOLA=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
fails=0
check() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: got [$2], want [$3]"; fails=$((fails + 1)); fi
}

# Without a controlling terminal (setsid) and with stdin from /dev/null.
out=$(cd "$WORK" && setsid "$MOLA" </dev/null 2>&1)
check "mola without a terminal: status" "$?" 2
check "mola without a terminal: message" "$out" "mola: standard input is not a terminal"

# --help and --version on stdout with status 0; an unknown option is a usage
# error (status 2) that writes no file of that name.
for prog in "$@"; do
  name=$(basename "$prog")
  out=$(cd "$WORK" && "$prog" --version 2>/dev/null </dev/null)
  check "$name --version" "$?:$out" "0:$name 1.00"
  out=$(cd "$WORK" && "$prog" --help 2>/dev/null </dev/null | grep -ci "usage: $name")
  check "$name --help" "$out" 1
  [ "$name" = mola ] && continue
  (cd "$WORK" && "$prog" --no-such-option >/dev/null 2>&1 </dev/null)
  check "$name --no-such-option: status" "$?" 2
  check "$name --no-such-option: no file" "$(ls -A "$WORK")" ""
done
(cd "$WORK" && "$2" --version x.k71 >/dev/null 2>&1)
check "mola-demo --version writes no file" "$(ls -A "$WORK")" ""

[ "$fails" = 0 ] || exit 1
