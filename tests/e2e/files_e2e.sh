#!/bin/sh
# End-to-end: the command line, the configuration file and the data files
# of mola in a real terminal (tmux).
# Usage: files_e2e.sh <path to mola> <path to mola-demo>
set -u
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/tmux_lib.sh"
WORK=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$WORK" "$XDG_CONFIG_HOME"' EXIT INT TERM
# A first run keeps MOLA.CFG in the user's configuration directory, never in
# the directory it was started in.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
CFG="$XDG_CONFIG_HOME/mola/MOLA.CFG"
# Replaces the file dialog's name field and takes the name.
type_name() {
  keys M-n
  tm send-keys End C-Home
  tm send-keys -l "$1"
  keys Enter
}
"$DEMO" "$WORK/demo.k71" >/dev/null || { echo "FAIL mola-demo"; exit 1; }
tm -f /dev/null new-session -d -x 80 -y 25 "env PS1='$ ' sh" || exit 1
sleep 0.2
keys "cd '$WORK'" Enter

# A bad option: the usage screen, then exit status 1.
keys "'$MOLA' -x; echo status=\$?" Enter
check "bad option shows its line" wait_for "***   Bad Option   ***"
check "usage text follows" wait_for "-c : Specify COM port to use"
keys Space
check "usage ends with status 1" wait_for "status=1"
check "the configuration is read, and made, before the options" sh -c "[ -f '$CFG' ]"
check "and not in the start directory" test ! -e "$WORK/MOLA.CFG"
rm -f "$CFG"

# First run: no DEFAULTV.K71, a new MOLA.CFG in Mono with COM1 and LPT1.
keys clear Enter
keys "'$MOLA' -c3; echo status=\$?" Enter
check "missing start-up file is reported" wait_for "Problem opening file"
keys Space
check "main screen" wait_for "MOLA for KR-710 -- v 1.00"
check "COM port from the command line" wait_for "COM3"
check "MOLA.CFG is 66 bytes" sh -c "[ \$(wc -c < '$CFG') -eq 66 ]"
check "MOLA.CFG starts 01 00 and keeps COM1" sh -c \
  "[ \"\$(od -An -tx1 -N2 '$CFG' | tr -d ' ')\" = 0100 ] && [ \"\$(od -An -tx1 -j62 -N2 '$CFG' | tr -d ' ')\" = 0000 ]"

# Open the demo file through the dialog.
keys M-f
keys o
check "open dialog" wait_for "<Files -  2>"
type_name demo.k71
check "demo file loaded" wait_for "demo.k71"
check "its first channel tag" wait_for "CALL"

# Save under a new name, then refuse to overwrite the demo file.
keys M-f
keys s
check "save dialog" wait_for "<Name>"
type_name copy-of-the-demo-set-up.k71
check "saved" wait_for "Saved OK"
sleep 1.3
check "saved file is 2048 bytes" sh -c "[ \$(wc -c < '$WORK/copy-of-the-demo-set-up.k71') -eq 2048 ]"
check "saved file equals the demo" sh -c "cmp -s '$WORK/demo.k71' '$WORK/copy-of-the-demo-set-up.k71'"
keys M-f
keys s
type_name demo.k71
check "overwrite question" wait_for "<demo.k71> exists! Overwrite?"
keys n
keys M-f
keys x
check "quits with status 0" wait_for "status=0"
check "no temporary file left, nor any file of the program's own" sh -c "[ \$(ls -A '$WORK' | wc -l) -eq 2 ]"

e2e_finish
