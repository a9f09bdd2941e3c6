#!/bin/sh
# The programs as a script meets them: no terminal, --help, --version and
# options they do not know.
# Usage: shell_programs_e2e.sh <mola>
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

[ "$fails" = 0 ] || exit 1
