#!/bin/sh
# Printing and help in a real terminal: Files, Print with MOLA_LPT1 naming a
# file writes the report there; F1 on a table cell shows its topic and Esc
# closes it.
# Arguments: the mola executable, the demo image tool and the help file.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
HLP=$(realpath "$3")
. "$(dirname "$0")/tmux_lib.sh"

e2e_demo_dir
cp "$HLP" "$work/MOLA.HLP"

e2e_start "$work" "MOLA_LPT1='$work/report.txt' '$MOLA'"
check "main screen comes up" wait_for "MOLA for KR-710 -- v 1.00" 10

keys M-f p
check "print asks first" wait_for "OK" 3
keys Enter
sleep 1.5
check "report written" test -s "$work/report.txt"
check "report names the file" grep -q "File Name: defaultv.k71" "$work/report.txt"
check "report lists the channels" grep -q "CALL" "$work/report.txt"

# F1 on the RX cell of the table: the help box for topic 302.
keys Home Right Right
keys F1
check "help box opens" wait_for "[HELP]" 3
check "help for the RX cell" on_screen "RX Freq - receive frequency"
keys Escape
check "Esc closes the help box" sh -c "! ( $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -F -q '[HELP]' )"
check "table is back" row_has 12 "CALL"

keys C-F1
check "mola ends" wait_for "E2E-EXITED" 5
e2e_finish
