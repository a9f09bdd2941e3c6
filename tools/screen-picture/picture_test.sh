#!/bin/sh
# mola-picture draws the main screen of the demonstration set-up: a picture
# of 80x25 cells that says what the screen says, and nothing left in the
# data file's directory.
# Arguments: mola-picture and mola-demo.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
check() {
  name=$1; shift
  if "$@"; then echo "ok   - $name"; else echo "FAIL - $name"; fails=$((fails + 1)); fi
}
"$2" "$work/DEFAULTV.K71" >/dev/null || { echo "FAIL - mola-demo"; exit 1; }
check "picture written" "$1" "$work/DEFAULTV.K71" "$work/screen.svg"
check "80x25 cells of 9x18" grep -q 'width="720" height="450"' "$work/screen.svg"
check "title row" grep -q '>MOLA for KR-710 -- v 1.00<' "$work/screen.svg"
check "menu bar and its clock" grep -q '>[0-9][0-9]:[0-9][0-9]:[0-9][0-9]<' "$work/screen.svg"
check "the demo's first group" grep -q 'GROUP 1' "$work/screen.svg"
check "code page 437 marks as Unicode" grep -q '√' "$work/screen.svg"
check "ends as a document" sh -c "tail -n 1 '$work/screen.svg' | grep -qx '</svg>'"
check "no MOLA.CFG or other file made" sh -c "[ \"\$(ls '$work')\" = \"\$(printf 'DEFAULTV.K71\nscreen.svg')\" ]"
check "a picture that cannot be written is an error" sh -c "! '$1' '$work/DEFAULTV.K71' '$work/no/such/dir.svg' 2>/dev/null"
[ "$fails" -eq 0 ] && { echo "all checks passed"; exit 0; }
exit 1
