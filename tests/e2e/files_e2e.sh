#!/bin/sh
# End-to-end: the command line, the configuration file and the data files
# of mola in a real terminal (tmux).
# Usage: files_e2e.sh <path to mola> <path to mola-demo>
set -u
MOLA=$1
DEMO=$2
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 1; }
SOCK=mola-files-e2e-$$
WORK=$(mktemp -d)
T="tmux -L $SOCK -f /dev/null"
cleanup() {
  $T kill-server >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
fails=0

screen() { $T capture-pane -p -t e2e; }
wait_for() {
  i=0
  while [ $i -lt 100 ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}
check() {   # description, text expected on the screen
  if wait_for "$2"; then
    echo "ok   $1"
  else
    echo "FAIL $1: \"$2\" not on the screen"
    screen
    fails=$((fails + 1))
  fi
}
check_true() {   # description, shell test
  if eval "$2"; then
    echo "ok   $1"
  else
    echo "FAIL $1"
    fails=$((fails + 1))
  fi
}
keys() { $T send-keys -t e2e "$@"; sleep 0.15; }
# Replaces the file dialog's name field and takes the name.
type_name() {
  keys M-n
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do keys End BSpace; done
  $T send-keys -t e2e -l "$1"
  keys Enter
}

"$DEMO" "$WORK/demo.k71" >/dev/null || { echo "FAIL mola-demo"; exit 1; }
$T new-session -d -s e2e -x 80 -y 25 "env PS1='$ ' sh" || exit 1
$T set-option -t e2e -g window-size manual >/dev/null 2>&1
sleep 0.2
keys "cd '$WORK'" Enter

# A bad option: the usage screen, then exit status 1.
keys "'$MOLA' -x; echo status=\$?" Enter
check "bad option shows its line" "***   Bad Option   ***"
check "usage text follows" "-c : Specify COM port to use"
keys Space
check "usage ends with status 1" "status=1"
check_true "the configuration is read, and made, before the options" "[ -f '$WORK/MOLA.CFG' ]"
rm -f "$WORK/MOLA.CFG"

# First run: no DEFAULTV.K71, a new MOLA.CFG in Mono with COM1 and LPT1.
keys clear Enter
keys "'$MOLA' -c3; echo status=\$?" Enter
check "missing start-up file is reported" "Problem opening file"
keys Space
check "main screen" "MOLA for KR-710 -- v 1.00"
check "COM port from the command line" "COM3"
check_true "MOLA.CFG is 66 bytes" "[ \$(wc -c < '$WORK/MOLA.CFG') -eq 66 ]"
check_true "MOLA.CFG starts 01 00 and keeps COM1" \
  "[ \"\$(od -An -tx1 -N2 '$WORK/MOLA.CFG' | tr -d ' ')\" = 0100 ] && [ \"\$(od -An -tx1 -j62 -N2 '$WORK/MOLA.CFG' | tr -d ' ')\" = 0000 ]"

# Open the demo file through the dialog.
keys M-f
keys o
check "open dialog" "<Files -  2>"
type_name demo.k71
check "demo file loaded" "demo.k71"
check "its first channel tag" "CALL"

# Save under a new name, then refuse to overwrite the demo file.
keys M-f
keys s
check "save dialog" "<Name>"
type_name copy-of-the-demo-set-up.k71
check "saved" "Saved OK"
sleep 1.3
check_true "saved file is 2048 bytes" "[ \$(wc -c < '$WORK/copy-of-the-demo-set-up.k71') -eq 2048 ]"
check_true "saved file equals the demo" "cmp -s '$WORK/demo.k71' '$WORK/copy-of-the-demo-set-up.k71'"
keys M-f
keys s
type_name demo.k71
check "overwrite question" "<demo.k71> exists! Overwrite?"
keys n
keys M-f
keys x
check "quits with status 0" "status=0"
check_true "no temporary file left" "[ \$(ls -A '$WORK' | wc -l) -eq 3 ]"

if [ $fails -ne 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all checks passed"
